// Where the compiled-in engine back ends are registered with the dispatcher.
#pragma once

namespace speech {

// Registers every engine back end built into the program; the dispatcher calls
// it once at start-up and again on resetEngines.
void registerCompiledEngines();

}  // namespace speech
