#include "speech/engine_registry.h"

#include "speech/engines.h"

#ifdef KIRANO_HAVE_ESPEAK_NG
#include "speech/engine_espeak.h"
#endif
#ifdef KIRANO_HAVE_SPEECHD
#include "speech/engine_speechd.h"
#endif

namespace speech {

// A new back end defines its EngineAdapter table in a module of its own and adds
// one line here; a library missing at build time leaves its kind to the null engine.
void registerCompiledEngines() {
#ifdef KIRANO_HAVE_ESPEAK_NG
    registerEngine(EngineKind::espeak, *espeakAdapter());
#endif
#ifdef KIRANO_HAVE_SPEECHD
    registerEngine(EngineKind::speechService, *speechDispatcherAdapter());
    registerEngine(EngineKind::speechServiceNatural, *speechDispatcherNaturalAdapter());
#endif
}

}  // namespace speech
