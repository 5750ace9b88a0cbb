#include "speech/engine_registry.h"

#include "speech/engines.h"

namespace speech {

// None yet: the built-in voice is the one that speaks. A new back end defines its
// EngineAdapter table in a module of its own and adds one line here, e.g.
// registerEngine(EngineKind::espeak, espeakEngine).
void registerCompiledEngines() {}

}  // namespace speech
