// The work file and its notes as one pair on disk, and data files that are not
// regular files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "game/suarq.h"
#include "game/sunotes.h"
#include "game/suvars.h"

namespace fs = std::filesystem;

namespace {

const std::string cells =
    "003020600900305001001806400008102900700000008006708200002609500800203009005010300";

suvars::TBoard boardOf(const std::string& c) {
    suvars::TBoard b;
    EXPECT_EQ(suarq::parseBoardText(c, b), suarq::FileStatus::ok);
    return b;
}

// The puzzle with the player's digit d in its first cell (an entry, not a clue).
suvars::TBoard played(int d) {
    suvars::TBoard b = boardOf(cells);
    b.cell[0][0] = uint8_t(d);
    b.clue[0][0] = false;
    return b;
}

sunotes::TNotes marks(int digit) {
    sunotes::TNotes n;
    sunotes::toggle(n, 1, 0, digit);
    sunotes::toggle(n, 8, 8, digit);
    return n;
}

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Pair : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Kills land in the save's calls, not in waits for a disk.
        const fs::path shm = "/dev/shm";
        dir = (fs::is_directory(shm) ? shm : fs::temp_directory_path()) /
              ("kirano-pair-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    std::string work() const { return (dir / "quadrim.tmp").string(); }
    std::string companion() const { return work() + ".notas"; }
    std::set<std::string> names() const {
        std::set<std::string> n;
        for (const auto& e : fs::directory_iterator(dir)) n.insert(e.path().filename().string());
        return n;
    }
    fs::path dir;
};

// Runs what in a child that is given two seconds; its exit code, or -signal.
int inChild(const std::function<int()>& what) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(2);
        ::_exit(what());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

}  // namespace

// A FIFO where a data file is expected has no writer: opening it must not
// wait for one. It is refused as a file that cannot be read, and so is a
// folder; the loaded board and marks stay as they were.
TEST_F(Pair, DataFilesThatAreNoRegularFilesAreRefusedAtOnce) {
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_directory(dir / "pasta");
    std::ofstream(dir / "puzzle.sud") << cells << "\r\n";
    const struct {
        const char* label;
        std::function<bool(const std::string&)> refused;
    } cases[] = {
        {"work file read",
         [](const std::string& p) {
             suvars::TBoard b;
             return suarq::readBoardFile(p, b).status == suarq::FileStatus::cannotOpen;
         }},
        {"work file loaded",
         [](const std::string& p) {
             suvars::setBoard(boardOf(cells));
             return !suarq::loadGame(p).ok() &&
                    suarq::formatBoard(suvars::board()).substr(0, 81) == cells;
         }},
        {"puzzle copied",
         [this](const std::string& p) {
             return suarq::copyPuzzleFromDisk(p, work()).status == suarq::FileStatus::cannotOpen &&
                    !fs::exists(work());
         }},
        {"notes beside the work file",
         [this](const std::string& p) {
             fs::remove(companion());
             fs::create_symlink(p, companion());
             sunotes::TCompanion c;
             return sunotes::readCompanion(work(), boardOf(cells), c) ==
                    sunotes::LoadStatus::refused;
         }},
        {"small file",
         [](const std::string& p) {
             std::string bytes;
             return !suarq::readSmallFile(p, 100, bytes);
         }},
    };
    for (const auto& c : cases) {
        for (const char* kind : {"fifo", "pasta"}) {
            SCOPED_TRACE(std::string(c.label) + " from a " + kind);
            const std::string p = (dir / kind).string();
            EXPECT_EQ(inChild([&] { return c.refused(p) ? 0 : 1; }), 0)
                << "-" << SIGALRM << " is a wait that never ended";
        }
    }
    // A regular file still reads.
    suvars::TBoard b;
    EXPECT_TRUE(suarq::readBoardFile((dir / "puzzle.sud").string(), b).ok());
}

// A saver killed at random points, 300 times: after each kill and the next
// start's recovery, the work file and its notes are the old pair or the new
// one, the notes load against the board, and no other file is left.
TEST_F(Pair, KilledDuringSavesTheDiskHoldsOneWholePair) {
    struct TSaved {
        suvars::TBoard board;
        sunotes::TNotes notes;
        sunotes::TPlay play;
    };
    // The third pair has nothing to keep beside the board: no notes file.
    const TSaved pairs[] = {{played(1), marks(5), {'F', 10}},
                            {played(4), marks(7), {'M', 20}},
                            {boardOf(cells), {}, {}}};
    const auto expectedNotes = [&](const TSaved& s) {
        const bool none = sunotes::isEmpty(s.notes) && s.play == sunotes::TPlay{};
        return none ? std::string() : sunotes::formatNotes(s.notes, s.board, s.play);
    };
    ASSERT_TRUE(sunotes::savePair(work(), pairs[0].notes, pairs[0].board, pairs[0].play));
    std::mt19937 random(36);
    int pendingSeen = 0, changes = 0;
    std::string last = read(work());
    for (int kill = 0; kill < 300; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const pid_t saver = ::fork();
        if (saver == 0) {
            for (unsigned i = unsigned(kill);; ++i) {
                const TSaved& s = pairs[i % 3];
                sunotes::savePair(work(), s.notes, s.board, s.play);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        ::kill(saver, SIGKILL);
        ::waitpid(saver, nullptr, 0);
        if (fs::exists(companion() + ".~novo")) ++pendingSeen;
        sunotes::finishPendingSave(work());
        const std::string board = read(work());
        const std::string notes = fs::exists(companion()) ? read(companion()) : std::string();
        if (board != last) ++changes;
        last = board;
        bool whole = false;
        for (const TSaved& s : pairs)
            whole = whole || (board == suarq::formatBoard(s.board) && notes == expectedNotes(s));
        ASSERT_TRUE(whole) << "board " << board << "notes " << notes;
        if (!notes.empty()) {
            sunotes::TCompanion back;
            suvars::TBoard loaded;
            ASSERT_TRUE(suarq::readBoardFile(work(), loaded).ok());
            EXPECT_EQ(sunotes::readCompanion(work(), loaded, back), sunotes::LoadStatus::loaded);
        }
        const std::set<std::string> left = names();
        EXPECT_TRUE(left == std::set<std::string>({"quadrim.tmp", "quadrim.tmp.notas"}) ||
                    left == std::set<std::string>({"quadrim.tmp"}))
            << *left.rbegin();
    }
    // The kills reached the saves: some between the notes' and the board's renames.
    EXPECT_GT(pendingSeen, 0);
    EXPECT_GT(changes, 0);
    std::printf("kills with a pending notes file: %d, with a new board: %d\n", pendingSeen,
                changes);
}

// A save that cannot be made whole changes nothing and says so; one whose
// work file is a link writes the file linked to and keeps the link.
TEST_F(Pair, ASaveIsRefusedBeforeAnythingChangesAndFollowsLinks) {
    ASSERT_TRUE(sunotes::savePair(work(), marks(5), played(1), {'F', 10}));
    const std::string board = read(work()), notes = read(companion());
    const struct {
        const char* label;
        fs::path locked;
    } cases[] = {{"read-only notes", companion()}, {"read-only work file", work()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::permissions(c.locked, fs::perms::owner_read);
        EXPECT_FALSE(sunotes::savePair(work(), marks(7), played(4), {'M', 20}));
        EXPECT_EQ(read(work()), board);
        EXPECT_EQ(read(companion()), notes);
        EXPECT_EQ(names(), std::set<std::string>({"quadrim.tmp", "quadrim.tmp.notas"}));
        fs::permissions(c.locked, fs::perms::owner_read | fs::perms::owner_write);
    }

    fs::create_directory(dir / "jogos");
    fs::rename(work(), dir / "jogos" / "real.tmp");
    fs::create_symlink("jogos/real.tmp", work());
    ASSERT_TRUE(sunotes::savePair(work(), marks(7), played(4), {'M', 20}));
    EXPECT_TRUE(fs::is_symlink(work()));
    EXPECT_EQ(read(dir / "jogos" / "real.tmp"), suarq::formatBoard(played(4)));
    EXPECT_EQ(read(companion()), sunotes::formatNotes(marks(7), played(4), {'M', 20}));
    // The single-file writer follows the link the same way.
    ASSERT_TRUE(suarq::writeBoardFile(work(), played(2)).ok());
    EXPECT_TRUE(fs::is_symlink(work()));
    EXPECT_EQ(read(dir / "jogos" / "real.tmp"), suarq::formatBoard(played(2)));
}

// A new puzzle copied into the work file takes the old notes with it in the
// same step: they are never left beside a board they do not belong to.
TEST_F(Pair, ANewPuzzleReplacesTheBoardAndItsNotesTogether) {
    ASSERT_TRUE(sunotes::savePair(work(), marks(5), played(1), {'F', 10}));
    std::ofstream(dir / "novo.sud") << cells << "\r\n";
    ASSERT_TRUE(sunotes::copyPuzzleAlone((dir / "novo.sud").string(), work()).ok());
    EXPECT_EQ(read(work()), cells + "\r\n");
    EXPECT_EQ(names(), std::set<std::string>({"quadrim.tmp", "novo.sud"}));
    // A pending record of another board than the work file's is dropped.
    std::ofstream(companion() + ".~novo", std::ios::binary)
        << sunotes::formatNotes(marks(7), played(4), {'M', 20});
    std::ofstream(work() + ".~novo") << "metade";
    sunotes::finishPendingSave(work());
    EXPECT_EQ(names(), std::set<std::string>({"quadrim.tmp", "novo.sud"}));
}
