#include "speech/engine_registry.h"

#include "speech/engine_velna.h"
#include "speech/engines.h"

namespace speech {

// A back end defines its EngineAdapter table in a module of its own and adds one
// line here; a kind nobody registers keeps the null engine.
void registerCompiledEngines() {
    registerEngine(EngineKind::mbrolaFrontEnd, velnaEngine);
}

}  // namespace speech
