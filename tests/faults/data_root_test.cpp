// Each data file of the data root, empty and cut at several points (a file of
// lines also just after a line break), under a program that reads it: the
// program ends normally (no crash, no hang: ctest's timeout bounds it) and, for
// the files whose cut can be told, a message on standard error names the file,
// with its line where the file has lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path builtRoot = KIRANO_BUILD_DATA_ROOT;
const std::string binDir = KIRANO_BIN_DIR;

enum class Expect {
    nothing,    // any text is valid: only a clean end
    fileNamed,  // an error names the file
    lineNamed,  // an error names the file and a line ("file:N:")
};

struct DataFile {
    const char* path;  // below the data root
    Expect whenCut;    // what a cut inside it must give
    bool engine;       // read by the front end (engine type 3)
    bool game;         // read by the game itself, not by kirano-say
};

const DataFile files[] = {
    {"Kirano.ini", Expect::nothing, false, false},
    {"som/difones/DIFONES2.IND", Expect::fileNamed, false, false},
    {"som/difones/DIFONES2.DIF", Expect::fileNamed, false, false},
    {"som/difones/regras.rgr", Expect::lineNamed, false, false},
    {"som/difones/portug.exc", Expect::lineNamed, false, false},
    {"som/letras/_44.wav", Expect::fileNamed, false, false},  // the comma, spelled
    {"velnatts/portug.nrl", Expect::lineNamed, true, false},
    {"velnatts/portug.exc", Expect::lineNamed, true, false},
    {"velnatts/portug.abr", Expect::lineNamed, true, false},
    {"velnatts/portug.pro", Expect::lineNamed, true, false},
    {"velnatts/portug.dfn", Expect::lineNamed, true, false},
    {"som/quadrim/SUINIC.wav", Expect::fileNamed, false, true},
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A copy of the data root made of links, but for `changed`, written as `bytes`.
void linkedRoot(const fs::path& to, const std::string& changed, const std::string& bytes) {
    for (const auto& e : fs::recursive_directory_iterator(builtRoot)) {
        const fs::path rel = fs::relative(e.path(), builtRoot), there = to / rel;
        if (e.is_directory())
            fs::create_directories(there);
        else if (rel.generic_string() != changed)
            fs::create_symlink(e.path(), there);
    }
    fs::create_directories((to / changed).parent_path());
    std::ofstream(to / changed, std::ios::binary) << bytes;
}

// Runs args with the environment given added; standard error into `log`.
int run(const std::vector<std::string>& args, const std::vector<std::string>& env,
        const fs::path& log) {
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(CutDataFiles, EachIsRefusedCleanlyAndNamed) {
    char name[] = "/tmp/data-root-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const fs::path work = name;
    for (const DataFile& f : files) {
        const std::string whole = readAll(builtRoot / f.path);
        ASSERT_FALSE(whole.empty()) << f.path;
        // The last cut falls inside a text file's closing line, not on its
        // line break, which would leave the file whole.
        std::vector<size_t> cuts = {0, whole.size() / 3, whole.size() * 2 / 3, whole.size() - 4};
        // A file of lines is also cut just after a line break: every line
        // left is whole, and only the missing end mark tells the cut.
        if (f.whenCut == Expect::lineNamed)
            for (size_t from : {whole.size() / 3, whole.size() * 2 / 3})
                if (size_t at = whole.find('\n', from); at + 1 < whole.size())
                    cuts.push_back(at + 1);
        for (size_t cut : cuts) {
            const std::string what = std::string(f.path) + " cut to " + std::to_string(cut);
            SCOPED_TRACE(what);
            const fs::path root = work / "root", config = work / "config", log = work / "err";
            fs::remove_all(root);
            fs::remove_all(config);
            linkedRoot(root, f.path, whole.substr(0, cut));
            fs::create_directories(config / "Kirano");
            // The shipped settings name their folders from the program's; the
            // player's own send them to the copy.
            std::ofstream(config / "Kirano/Kirano.ini")
                << "[QUADRIM]\r\nDIRQUADRIM=" << (root / "som/quadrim").string()
                << "\r\n[TRADUTOR]\r\nDIRLETRAS=" << (root / "som/letras").string()
                << "\r\nDIRDIFONES=" << (root / "som/difones").string() << "\r\n"
                << (f.engine ? "SAPI=Sim\r\n[SERVFALA]\r\nTIPOSAPI=3\r\n" : "");
            // The saved game stays in the test's folder too.
            const std::vector<std::string> env = {"KIRANO_DATA_ROOT=" + root.string(),
                                                  "XDG_CONFIG_HOME=" + config.string(),
                                                  "XDG_STATE_HOME=" + (work / "state").string()};
            std::vector<std::string> args;
            if (f.game) {
                std::ofstream(work / "keys") << "n\nn\nf\nEnter\nEsc\nS\n";
                args = {binDir + "/quadrim", "--headless", "--keys", (work / "keys").string()};
            } else {
                args = {binDir + "/kirano-say", "--headless", "A casa, 3 e 45."};
            }
            const int status = run(args, env, log);
            EXPECT_EQ(status, 0) << readAll(log);
            const std::string errors = readAll(log);
            const std::string base = fs::path(f.path).filename().string();
            // An empty file is refused by every reader but the settings'.
            const Expect expect =
                cut == 0 && f.whenCut == Expect::nothing && std::string(f.path) != "Kirano.ini"
                    ? Expect::fileNamed
                    : f.whenCut;
            if (expect != Expect::nothing) {
                EXPECT_NE(errors.find(base), std::string::npos) << "no error names it: " << errors;
            }
            if (expect == Expect::lineNamed && cut > 0) {
                EXPECT_TRUE(std::regex_search(errors, std::regex(base + ":[0-9]+:")))
                    << "no line named: " << errors;
            }
        }
    }
    fs::remove_all(work);
}

}  // namespace
