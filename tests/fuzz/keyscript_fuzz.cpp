/*
 * Parses arbitrary bytes as a key script and expands every entry of an accepted one into its
 * events.
 */
#include <cstdint>
#include <string>

#include "platform/keyscript.h"
#include "tests/fuzz/fuzz_support.h"

// The corpus replay fails unless some input parses, so a parser refusing everything is noticed.
static const fuzzing::Requires kinds{"script parsed"};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<platform::ScriptEntry> entries;
    std::string error;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (platform::parseKeyScript(text, entries, error)) {
        fuzzing::reached("script parsed");
        for (const auto& e : entries) platform::eventsForEntry(e);
    }
    // Refused text ends here too, as a normal outcome.
    return 0;
}
