// The process lookup against real processes of the names looked for: the
// test's own children, and one another process started, which a lookup
// among the test's children must not see.
#include "platform/processes.h"

#include <gtest/gtest.h>

#include "tests/platform/process_fixture.h"

namespace {

namespace fs = std::filesystem;

class ProcessLookup : public ::testing::Test {
  protected:
    void SetUp() override {
        base = fs::temp_directory_path() /
               ("kirano-processes-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
    }
    void TearDown() override { fs::remove_all(base); }
    static platform::ProcessScope ownChildren() { return {::getpid()}; }
    fs::path base;
};

TEST_F(ProcessLookup, FoundByNameOrPathWithoutRegardToCaseOrExe) {
    EXPECT_FALSE(platform::processRunning("dotrelay.exe", ownChildren()));
    NamedProcess relay(base / "programs", "DotRelay");
    const std::string path = relay.path().string();
    for (const std::string& name : {std::string("dotrelay.exe"), std::string("DOTRELAY.EXE"),
                                    std::string("dotrelay"), path, path + ".EXE"})
        EXPECT_TRUE(platform::processRunning(name, ownChildren())) << name;
    for (const char* name : {"dotrela.exe", "otrelay.exe", "dotrelay.ex", "", ".exe"})
        EXPECT_FALSE(platform::processRunning(name, ownChildren())) << name;
}

TEST_F(ProcessLookup, ProgramNamedWithExeIsFoundToo) {
    NamedProcess relay(base / "programs", "dotrelay.exe");
    EXPECT_TRUE(platform::processRunning("DotRelay.exe", ownChildren()));
    EXPECT_TRUE(platform::processRunning("dotrelay", ownChildren()));
}

// A short name with a space and a parenthesis: the parent is still read from
// the right field of its "stat" line.
TEST_F(ProcessLookup, ParentReadPastAShortNameWithParentheses) {
    NamedProcess odd(base / "programs", "a) b (c");
    EXPECT_TRUE(platform::processRunning("a) b (c", ownChildren()));
}

TEST_F(ProcessLookup, ScopeSeesOnlyTheChildrenOfItsProcess) {
    NamedProcess elsewhere(base / "elsewhere", "dotrelay", NamedProcess::Parent::other);
    ASSERT_GT(elsewhere.pid(), 0);
    // Every process: the other one is seen; the test's children: it is not.
    EXPECT_TRUE(platform::processRunning("dotrelay"));
    EXPECT_FALSE(platform::processRunning("dotrelay", ownChildren()));
    {
        NamedProcess own(base / "programs", "dotrelay");
        EXPECT_TRUE(platform::processRunning("dotrelay", ownChildren()));
        EXPECT_FALSE(platform::processRunning("dotrelay", {own.pid()}));
    }
    EXPECT_FALSE(platform::processRunning("dotrelay", ownChildren()));
    // The holder's children: there it is.
    EXPECT_TRUE(platform::processRunning("dotrelay", {elsewhere.parent()}));
}

}  // namespace
