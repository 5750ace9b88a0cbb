// The operating-system services: folders and their entries, the power supplies.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/battery.h"
#include "platform/folders.h"
#include "platform/pipe_process.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own folder under the system's temporary one. The process id and the test's
// name are both part of the folder's name, so tests running at the same time in separate processes
// don't touch each other's files.
class OsServices : public ::testing::Test {
  protected:
    void SetUp() override {
        base = fs::temp_directory_path() /
               ("kirano-os-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that crashed never reached TearDown, and a later process can get the same id.
        // Leftover files would then show up in the listings.
        fs::remove_all(base);
        fs::create_directories(base);
    }
    void TearDown() override { fs::remove_all(base); }
    // Makes the parent folders first, so writing "sub/inner.sud" also creates "sub". The unnamed
    // stream is closed at the end of its statement, so the text is on disk before the next call
    // looks at it.
    void write(const std::string& relative, const std::string& text) {
        fs::create_directories(fs::path(base / relative).parent_path());
        std::ofstream(base / relative) << text;
    }
    // The empty name is handled apart because joining an empty path to `base` would add a trailing
    // slash.
    std::string path(const std::string& relative = "") const {
        return relative.empty() ? base.string() : (base / relative).string();
    }
    fs::path base;
};

TEST_F(OsServices, ListsAFolderWithoutDotEntries) {
    write("b.sud", "x");
    write("sub/inner.sud", "y");
    write(".escondido", "");
    auto names = platform::listFolder(path());
    ASSERT_TRUE(names.has_value());
    // A directory is read in no promised order, so the names are sorted before they are compared.
    std::sort(names->begin(), names->end());
    // A name that merely begins with a dot stays in the list, and "sub" appears as one entry
    // without its contents. The dot sorts before the letters, hence ".escondido" first.
    EXPECT_EQ(*names, (std::vector<std::string>{".escondido", "b.sud", "sub"}));
    EXPECT_EQ(platform::listFolder(path("sub")), std::vector<std::string>{"inner.sud"});
    // No value, rather than an empty list, lets a caller tell a folder that can't be read from one
    // that holds nothing.
    EXPECT_FALSE(platform::listFolder(path("no-such-folder")).has_value());
    EXPECT_FALSE(platform::listFolder(path("b.sud")).has_value()) << "a file is not a folder";
}

TEST_F(OsServices, EntryInfo) {
    write("quatro.sud", "1234");
    fs::create_directories(path("pasta"));
    // The first argument is the target. "sumiu" is never created, so the link leads nowhere.
    fs::create_symlink(path("sumiu"), path("quebrado"));
    ::chmod(path("quatro.sud").c_str(), 0444);

    auto file = platform::entryInfo(path("quatro.sud"));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->kind, platform::EntryKind::file);
    EXPECT_EQ(file->size, 4);
    // Mode 0444 has the owner's write bit clear. Root could still write to the file, so this holds
    // for root only when the bit itself is read, not when access is tried.
    EXPECT_FALSE(file->ownerCanWrite);
    EXPECT_GT(file->modified, 0);

    auto folder = platform::entryInfo(path("pasta"));
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(folder->kind, platform::EntryKind::folder);
    EXPECT_TRUE(folder->ownerCanWrite);

    // The link itself exists, so having no value here means that the lookup follows links to their
    // target.
    EXPECT_FALSE(platform::entryInfo(path("quebrado")).has_value()) << "a dangling link";
    EXPECT_FALSE(platform::entryInfo("").has_value());
}

TEST_F(OsServices, PathsInAFolder) {
    const struct {
        const char* folder;
        const char* name;
        const char* path;
    } cases[] = {
        {"", "a.sud", "a.sud"},
        {"/x/y", "a.sud", "/x/y/a.sud"},
        {"/x/y/", "a.sud", "/x/y/a.sud"},
        {"rel", "sub/a.sud", "rel/sub/a.sud"},
        {"/x/y", "/abs/a.sud", "/abs/a.sud"},
    };
    // A slash is added only where the folder lacks one, an empty folder leaves the name relative,
    // and an absolute name replaces the folder altogether.
    for (const auto& c : cases)
        EXPECT_EQ(platform::pathIn(c.folder, c.name), c.path) << c.folder << " + " << c.name;
    // The empty folder must stay empty: a slash added to it would turn a relative path into one
    // from the root.
    for (const auto& [folder, slashed] :
         {std::pair{"", ""}, {"/x/y", "/x/y/"}, {"/x/y/", "/x/y/"}, {"rel", "rel/"}})
        EXPECT_EQ(platform::withTrailingSlash(folder), slashed) << folder;

    fs::create_directories(path("real/inner"));
    fs::create_directory_symlink(path("real"), path("link"));
    // The expected side goes through canonical() too, since the temporary folder may itself be
    // reached through a link.
    EXPECT_EQ(platform::resolvedPath(path("link/inner")),
              fs::canonical(path("real/inner")).string());
    // A path that doesn't exist gives an empty string, while an empty path stands for the working
    // folder.
    EXPECT_EQ(platform::resolvedPath(path("nothing")), "");
    EXPECT_EQ(platform::resolvedPath(""), fs::current_path().string());
    EXPECT_EQ(platform::workingFolder(), fs::current_path().string());
}

// Power supplies laid out as the kernel does.
// A player's file or folder carried from where an earlier version kept it:
// only when the new folder has nothing by that name, never changing the old.
TEST_F(OsServices, CarriesAnEntryForwardOnlyWhenTheNewFolderLacksIt) {
    struct Case {
        const char* name;
        const char* entry;
        const char* before;  // what the new folder holds first: "", "own" (its own copy), "blocked"
        bool carried;        // what carryForward answers
        const char* after;   // the new entry's text afterwards (a folder: its file's), "" none
    };
    const Case cases[] = {
        {"a file is copied whole", "quadrim.tmp", "", true, "old game"},
        {"a folder comes with its files, not what is deeper", "gerados", "", true, "old puzzle"},
        {"the new folder's own entry is kept", "quadrim.tmp", "own", true, "new game"},
        {"nothing to bring", "missing.tmp", "", false, ""},
        {"the new folder cannot be made", "quadrim.tmp", "blocked", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from nothing, otherwise an entry carried by one case would count as the
        // new folder's own in the next. write() makes `base` again.
        fs::remove_all(base);
        write("old/quadrim.tmp", "old game");
        write("old/gerados/F-1.SUD", "old puzzle");
        write("old/gerados/deeper/x.SUD", "deeper");
        // "file" is written as a plain file just below, so no folder can be made under it. The
        // other path lacks several levels, which carryForward has to create.
        const std::string fresh =
            std::string(c.before) == "blocked" ? path("file/new") : path("a/b/new");
        if (std::string(c.before) == "blocked") write("file", "not a folder");
        if (std::string(c.before) == "own") write("a/b/new/quadrim.tmp", "new game");

        // True means that the new folder has the entry afterwards, not that something was copied:
        // the case with its own copy also answers true.
        EXPECT_EQ(platform::carryForward(path("old"), fresh, c.entry), c.carried);
        const std::string target = fresh + "/" + c.entry;
        const std::string file = std::string(c.entry) == "gerados" ? target + "/F-1.SUD" : target;
        std::ifstream in(file);
        // A file that could not be opened reads as an empty string, which is what the cases with
        // nothing carried expect.
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        EXPECT_EQ(text, c.after);
        if (std::string(c.entry) == "gerados") {
            EXPECT_FALSE(fs::exists(target + "/deeper"));
        }
        // The old files are as they were, and no temporary name is left.
        std::ifstream old(path("old/quadrim.tmp"));
        EXPECT_EQ(
            std::string((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>()),
            "old game");
        EXPECT_TRUE(fs::exists(path("old/gerados/deeper/x.SUD")));
        // In the blocked case `fresh` is not a folder, and iterating over it would throw.
        if (fs::is_directory(fresh)) {
            for (const auto& entry : fs::directory_iterator(fresh)) {
                EXPECT_EQ(entry.path().filename().string().find(".novo-"), std::string::npos)
                    << entry.path();
            }
        }
    }
}

TEST_F(OsServices, PowerStatusFromTheSupplyFolder) {
    // One folder per supply, with one small file for each attribute: the pairs are file name and
    // content.
    struct Supply {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files;
    };
    const struct {
        const char* label;
        std::vector<Supply> supplies;
        bool battery;
        // `percent` is 0 when there is no battery. `mains` is 1 for on, 0 for off and -1 when
        // nothing tells. Energy counters give 30000 / 60000 = 50, and two batteries at 40 and 61
        // average 50.5, rounded to 51. Without a mains entry the battery's status decides:
        // "Charging" gives 1, "Discharging" 0.
        int percent, mains;
    } cases[] = {
        {"no supplies at all", {}, false, 0, -1},
        {"laptop off mains",
         {{"BAT0", {{"type", "Battery"}, {"capacity", "57"}, {"status", "Discharging"}}},
          {"AC", {{"type", "Mains"}, {"online", "0"}}}},
         true,
         57,
         0},
        {"laptop on mains",
         {{"BAT0", {{"type", "Battery"}, {"capacity", "80"}, {"status", "Charging"}}},
          {"ADP1", {{"type", "Mains"}, {"online", "1"}}}},
         true,
         80,
         1},
        {"desktop with a wireless mouse",
         {{"hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "30"}}},
          {"AC", {{"type", "Mains"}, {"online", "1"}}}},
         false,
         0,
         1},
        {"battery removed", {{"BAT1", {{"type", "Battery"}, {"present", "0"}}}}, false, 0, -1},
        {"energy counters, charging, no mains entry",
         {{"BAT0",
           {{"type", "Battery"},
            {"energy_now", "30000"},
            {"energy_full", "60000"},
            {"status", "Charging"}}}},
         true,
         50,
         1},
        {"two batteries and a USB-C charger",
         {{"BAT0", {{"type", "Battery"}, {"capacity", "40"}}},
          {"BAT1", {{"type", "Battery"}, {"capacity", "61"}}},
          {"ucsi-source-psy-1", {{"type", "USB"}, {"online", "1"}}}},
         true,
         51,
         1},
        {"unreadable capacity counts as empty",
         {{"BAT0", {{"type", "Battery"}, {"capacity", "cheia"}, {"status", "Discharging"}}}},
         true,
         0,
         0},
    };
    const std::string folder = path("power");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Each value ends in a newline, as in the kernel's own files, so the reader has to cope
        // with it. With no supplies the folder is still there, only empty.
        for (const auto& s : c.supplies)
            for (const auto& [file, value] : s.files)
                write(std::string("power/") + s.name + "/" + file, std::string(value) + "\n");
        platform::PowerStatus status = platform::readPowerStatus(folder);
        EXPECT_EQ(status.hasBattery, c.battery);
        EXPECT_EQ(status.percent, c.percent);
        EXPECT_EQ(status.mains, c.mains);
    }
    EXPECT_FALSE(platform::readPowerStatus(path("no-such-folder")).hasBattery);
}

// A child kept running answers one request after another and stays quiet
// between them; one that ends is told apart, with what it said on standard error.
TEST(PipedChild, TalksWhileItRunsAndTellsItsEnd) {
    platform::PipedChild child;
    std::string error;
    ASSERT_TRUE(platform::startPiped({"cat"}, child, error)) << error;
    const auto keepListening = [](const char*, size_t) { return true; };
    for (const std::string request : {"one\n", "two two\n"}) {
        std::string heard;
        // A pipe may deliver the echo in pieces, so they are gathered until the whole request is
        // back. Returning false then ends the talk as Stopped.
        const auto untilRequest = [&](const char* bytes, size_t count) {
            heard.append(bytes, count);
            return heard != request;
        };
        std::string_view input = request;
        EXPECT_EQ(platform::talkPiped(child, input, untilRequest, keepListening),
                  platform::PipeTalk::Stopped);
        // talkPiped moves the view past what it has written, so an empty view means that the child
        // was sent everything.
        EXPECT_TRUE(input.empty());
        EXPECT_TRUE(platform::drainPiped(child, untilRequest));
        EXPECT_EQ(heard, request);
        // With nothing left to send, cat has nothing to echo. The last argument limits the wait,
        // so the call returns Quiet instead of blocking.
        EXPECT_EQ(platform::talkPiped(child, input, untilRequest, keepListening, 20),
                  platform::PipeTalk::Quiet);
    }
    // cat would go on waiting for input, so it is killed here. The status follows the shell's
    // convention, 128 plus the signal number: 128 + 9 = 137 for SIGKILL.
    EXPECT_EQ(platform::finishPiped(child, true), 128 + 9);

    // Starting succeeds because cat itself runs. The missing file shows only later, in its
    // standard error and its exit status.
    ASSERT_TRUE(platform::startPiped({"cat", "/nonexistent/kirano"}, child, error)) << error;
    std::string said;
    std::string_view nothing;
    EXPECT_EQ(platform::talkPiped(
                  child, nothing, keepListening,
                  [&](const char* bytes, size_t count) { return said.append(bytes, count), true; }),
              platform::PipeTalk::Ended);
    EXPECT_NE(said.find("/nonexistent/kirano"), std::string::npos) << said;
    EXPECT_FALSE(platform::drainPiped(child, keepListening));
    // The child has ended by itself, so its own exit status comes back rather than a signal's.
    EXPECT_EQ(platform::finishPiped(child, false), 1);
}

// A program run to its end: input larger than any pipe buffer goes in while
// the output comes out, standard error is kept apart, and a child that leaves
// its input unread ends without taking the caller with it.
TEST(PipedRun, FeedsReadsAndTellsHowItEnded) {
    // 1 << 20 is 1,048,576 bytes. If all of it were written before any output was read, cat would
    // block on its full output pipe, stop reading, and both sides would wait forever.
    std::string input(1 << 20, 'x');
    // Three bytes replace three, so the length is unchanged. The mark at offset 524,288 reveals a
    // shift that identical bytes would hide.
    input.replace(input.size() / 2, 3, "mid");
    platform::PipedRun r;
    std::string error;
    ASSERT_TRUE(platform::runPiped({"cat"}, input, r, error)) << error;
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, input);
    EXPECT_EQ(r.err, "");

    // `true` exits without reading. Writing to its closed pipe raises SIGPIPE, which by default
    // would end the test program.
    ASSERT_TRUE(platform::runPiped({"true"}, input, r, error)) << error;
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, "");

    // A failing exit status still counts as a run: the return value tells whether the program
    // could be started, `exitStatus` how it ended.
    ASSERT_TRUE(platform::runPiped({"cat", "/nonexistent/kirano"}, "", r, error)) << error;
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("/nonexistent/kirano"), std::string::npos) << r.err;

    EXPECT_FALSE(platform::runPiped({"/nonexistent/program"}, "", r, error));
    EXPECT_NE(error.find("/nonexistent/program"), std::string::npos) << error;
    EXPECT_FALSE(platform::runPiped({}, "", r, error));
    EXPECT_EQ(error, "no program to run");
}

}  // namespace
