#include "speech/engine_registry.h"

#include "speech/engine_velna.h"
#include "speech/engines.h"

#ifdef KIRANO_HAVE_ESPEAK_NG
#include "speech/engine_espeak.h"
#endif
#ifdef KIRANO_HAVE_SPEECHD
#include "speech/engine_speechd.h"
#endif

namespace speech {

// A back end defines its EngineAdapter table in a module of its own and adds one
// line here; a kind nobody registers keeps the null engine.
void registerCompiledEngines() {
    registerEngine(EngineKind::mbrolaFrontEnd, velnaEngine);
#ifdef KIRANO_HAVE_ESPEAK_NG
    registerEngine(EngineKind::espeak, *espeakAdapter());
#endif
#ifdef KIRANO_HAVE_SPEECHD
    registerEngine(EngineKind::speechService, *speechDispatcherAdapter());
    registerEngine(EngineKind::speechServiceNatural, *speechDispatcherNaturalAdapter());
#endif
}

}  // namespace speech
