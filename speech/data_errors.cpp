#include "speech/data_errors.h"

#include <cstdio>
#include <set>

#include "platform/transcript.h"

namespace speech {

void reportDataError(const std::string& message) {
    // A broken clip is met again at every message that uses it: once is enough.
    static std::set<std::string> reported;
    if (message.empty() || !reported.insert(message).second) return;
    std::fprintf(stderr, "kirano: %s\n", message.c_str());
    platform::transcriptEvent("error", message);
}

}  // namespace speech
