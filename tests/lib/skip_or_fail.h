// A test that cannot run because the machine lacks something (a tool, a
// permission): outside CI it is skipped with the reason; under CI=true it
// fails, so a broken CI machine cannot drop tests quietly. The same rule as
// tests/lib/missing_tool.sh for the scripts.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace test_rules {

inline bool ciNeedsEveryTest() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

}  // namespace test_rules

// In a test body or SetUp: ends the test, skipped or failed by the rule above.
#define KIRANO_SKIP_OR_FAIL(reason)                                    \
    do {                                                               \
        if (test_rules::ciNeedsEveryTest())                            \
            FAIL() << (reason) << "; CI=true needs every test to run"; \
        GTEST_SKIP() << (reason);                                      \
    } while (0)
