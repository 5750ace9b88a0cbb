// The start-up options: --help, --version and refused options, read by the
// parser and answered by each program as it is run from a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/launch.h"

// Checks the start-up options at two levels: by calling console::parseLaunchOptions on tables of
// argument lists, and by running the built programs and comparing their exit status and output.
// The parser tests go through parse(), which builds an argv from strings and hands back the
// request, the options and the error together. The program test starts its runs with
// startProgram() before collecting them one by one with finishProgram(), which waits for the
// process and then reads what it wrote. Each run has its own folder under one temporary root, and
// that folder links the start of a run to its checks.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// --- the parser ---

const console::ProgramInfo kGame{"quadrim", {"O jogo."}, {"The game."}};
// Unlike kGame it has an argument synopsis and its description in each language: the cases below
// expect plain words to be kept for this program and refused as unexpected for kGame.
const console::ProgramInfo kSay{
    "kirano-say", {"Fala.", "[TEXTO]...", "O texto."}, {"Speaks.", "[TEXT]...", "The text."}};

struct ParseCase {
    const char* what;
    const console::ProgramInfo* program;
    // Without the program's name, which parse() puts in front.
    std::vector<std::string> args;
    console::LaunchRequest request;
    // Compared only when `request` is run; in the other rows it stays empty and is not looked at.
    std::vector<std::string> rest;
    std::string error;  // a part of the reason, when refused
};

// The parser's return value beside its two output arguments, so a test can look at all three after
// one call.
struct Parsed {
    console::LaunchRequest request;
    console::LaunchOptions options;
    std::string error;
};

Parsed parse(const console::ProgramInfo& program, const std::vector<std::string>& args) {
    std::vector<std::string> words = {program.name};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken only once `words` is complete, since a later insertion could move the
    // strings and leave them dangling.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    Parsed parsed;
    // The count leaves out the closing null: for {"--help"} it is 2, while argv holds 3 entries.
    parsed.request = console::parseLaunchOptions(static_cast<int>(words.size()), argv.data(),
                                                 program, parsed.options, parsed.error);
    return parsed;
}

TEST(LaunchOptions, ParsesAndRefuses) {
    using R = console::LaunchRequest;
    // Order decides between help and refusal: "--help --bogus" is help, "--bogus --help" is
    // refused for --bogus. An abbreviation must fit one option: "--vers" can only be --version,
    // but "--he" begins both --help and --headless.
    const ParseCase cases[] = {
        {"help", &kGame, {"--help"}, R::help, {}, ""},
        {"version, abbreviated", &kGame, {"--vers"}, R::version, {}, ""},
        {"help before a bad option", &kGame, {"--help", "--bogus"}, R::help, {}, ""},
        {"bad option before help", &kGame, {"--bogus", "--help"}, R::refused, {}, "--bogus"},
        {"ambiguous --he", &kGame, {"--he"}, R::refused, {}, "unknown option: --he"},
        {"a value on a switch", &kGame, {"--headless=1"}, R::refused, {}, "--headless=1"},
        {"short option", &kGame, {"-x"}, R::refused, {}, "unknown option: -x"},
        {"--keys without its file",
         &kGame,
         {"--headless", "--keys"},
         R::refused,
         {},
         "--keys precisa de um nome de arquivo / needs a file name"},
        {"--transcript= empty", &kGame, {"--transcript="}, R::refused, {}, "--transcript precisa"},
        {"--keys without --headless", &kGame, {"--keys", "k"}, R::refused, {}, "needs --headless"},
        {"--keys with --terminal",
         &kGame,
         {"--terminal", "--keys", "k"},
         R::refused,
         {},
         "needs --headless"},
        {"--terminal with --headless",
         &kGame,
         {"--terminal", "--headless"},
         R::refused,
         {},
         "cannot be used together"},
        {"an argument the game does not take",
         &kGame,
         {"foo"},
         R::refused,
         {},
         "unexpected argument: foo"},
        {"text around the options",
         &kSay,
         {"Bom", "--headless", "dia"},
         R::run,
         {"Bom", "dia"},
         ""},
        {"-- ends the options", &kSay, {"--", "--help", "-x"}, R::run, {"--help", "-x"}, ""},
        {"a bad option after text", &kSay, {"Bom", "--bogus"}, R::refused, {}, "option: --bogus"},
        {"a dash in the text", &kSay, {"-5", "graus"}, R::refused, {}, "-5"},
    };
    for (const ParseCase& c : cases) {
        const Parsed parsed = parse(*c.program, c.args);
        EXPECT_EQ(parsed.request, c.request) << c.what << ": " << parsed.error;
        if (c.request == R::refused) {
            // Only a part of the reason is searched for. A refused row needs a non-empty text
            // here, because an empty one is found in every string and would check nothing.
            EXPECT_NE(parsed.error.find(c.error), std::string::npos)
                << c.what << ": " << parsed.error;
        } else {
            EXPECT_EQ(parsed.error, "") << c.what;
        }
        if (c.request == R::run) {
            EXPECT_EQ(parsed.options.rest, c.rest) << c.what;
        }
    }
}

TEST(LaunchOptions, TerminalChoosesTheTextTerminal) {
    const Parsed terminal = parse(kSay, {"--terminal", "Bom", "dia"});
    // Stops here on a refusal, as the options checked below matter only for a request to run.
    ASSERT_EQ(terminal.request, console::LaunchRequest::run) << terminal.error;
    EXPECT_TRUE(terminal.options.terminal);
    EXPECT_FALSE(terminal.options.headless);
    EXPECT_EQ(terminal.options.rest, (std::vector<std::string>{"Bom", "dia"}));
    EXPECT_FALSE(parse(kSay, {"Bom"}).options.terminal);
}

// Covers a file name as the next word and after "=". The second list also puts --keys before
// --headless, so the rule that one needs the other can hold only if it is judged after all options
// are read.
TEST(LaunchOptions, ReadsEveryFormOfTheFiles) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--headless", "--keys", "k.keys", "--transcript", "t.txt"},
             {"--transcript=t.txt", "--keys=k.keys", "--headless"}}) {
        const Parsed parsed = parse(kGame, args);
        ASSERT_EQ(parsed.request, console::LaunchRequest::run) << parsed.error;
        EXPECT_TRUE(parsed.options.headless);
        EXPECT_EQ(parsed.options.keysFile, "k.keys");
        EXPECT_EQ(parsed.options.transcriptFile, "t.txt");
        EXPECT_TRUE(parsed.options.rest.empty());
    }
}

// --- the programs ---

struct Outcome {
    // No exit status is negative, so a run that never started or was ended by a signal keeps -1
    // and fails the status checks.
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts the program with one argument on SDL's dummy video and disk audio, so
// a window that opened would wait for keys until `timeout` ends it (status 124)
// and a sound that played would leave the file `sound`. Outputs go to files
// beside it. Returns the process, or 0 when it could not start.
pid_t startProgram(const std::string& program, const std::string& argument, const fs::path& work) {
    // Creates `work` along with it, which must exist before the child opens its output files
    // there.
    fs::create_directories(work / "config");
    // This is the child's whole environment: nothing set in the tester's own session reaches the
    // program.
    const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + (work / "config").string(),
                                          "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk",
                                          "SDL_DISKAUDIOFILE=" + (work / "sound").string(),
                                          "PATH=/usr/bin:/bin"};
    const std::vector<std::string> args = {"timeout", "10",
                                           std::string(KIRANO_BIN_DIR "/") + program, argument};
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Reading standard input gives end of file at once instead of waiting on the tester's
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (work / "out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (work / "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // A non-zero pid shows only that `timeout` started; a program it cannot run shows up later as
    // its exit status.
    if (posix_spawnp(&pid, "timeout", &actions, nullptr, argv.data(), envp.data()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Blocks until the process ends, so the output files are complete when read. Call it once for each
// pid, since waitpid releases the process.
Outcome finishProgram(pid_t pid, const fs::path& work) {
    Outcome outcome;
    int raw = 0;
    // Pid 0 must not reach waitpid, where it means any child of the same process group: it would
    // take the result of another run.
    if (pid != 0 && waitpid(pid, &raw, 0) == pid && WIFEXITED(raw))
        outcome.status = WEXITSTATUS(raw);
    outcome.out = readAll(work / "out");
    outcome.err = readAll(work / "err");
    return outcome;
}

// A text shorter than `start` compares unequal, so empty output is simply false.
bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

TEST(ProgramOptions, HelpVersionAndRefusalEndAtOnceWithoutAWindow) {
    const char* const programs[] = {"quadrim", "kirano-keys", "kirano-say", "kirano-demo"};
    const char* const arguments[] = {"--help", "--version", "--bogus"};
    std::string rootName = testing::TempDir() + "program_options.XXXXXX";
    // mkdtemp replaces the X's inside rootName itself, so `root` can be taken from it only
    // afterwards.
    ASSERT_NE(mkdtemp(rootName.data()), nullptr);
    const fs::path root = rootName;
    struct Run {
        std::string program, argument;
        fs::path work;
        pid_t pid;
    };
    // All at once: a program that fails waits for its timeout.
    std::vector<Run> runs;
    // Four programs with three arguments make 12 runs; if all of them hung, the wait would be
    // about 10 seconds instead of 120.
    for (const std::string program : programs) {
        if (!fs::exists(KIRANO_BIN_DIR "/" + program)) {
            ADD_FAILURE() << program << " was not built";
            continue;
        }
        for (const std::string argument : arguments) {
            // Gives names such as "quadrim--help", so runs going on together never share output or
            // sound files.
            const fs::path work = root / (program + argument);
            runs.push_back({program, argument, work, startProgram(program, argument, work)});
        }
    }
    for (const auto& [program, argument, work, pid] : runs) {
        SCOPED_TRACE(program + " " + argument);
        // Does not end the test, so the remaining processes are still waited for and the folder is
        // still removed.
        EXPECT_NE(pid, 0) << "timeout did not start";
        const Outcome run = finishProgram(pid, work);
        // Status 124 is timeout's: the program was still running.
        if (argument == "--help") {
            EXPECT_EQ(run.status, 0);
            EXPECT_TRUE(startsWith(run.out, "Uso: " + program + " [OPÇÃO]...")) << run.out;
            // The leading line break requires the English usage to begin a line of its own, after
            // the Portuguese one.
            EXPECT_NE(run.out.find("\nUsage: " + program + " [OPTION]..."), std::string::npos)
                << run.out;
            for (const char* option :
                 {"--headless", "--keys ARQUIVO", "--keys FILE", "--transcript", "--version"})
                EXPECT_NE(run.out.find(option), std::string::npos) << option;
            // Only the speaking program takes words, after "--" if need be.
            EXPECT_EQ(run.out.find("[--] [TEXTO]...") != std::string::npos,
                      program == "kirano-say");
            EXPECT_EQ(run.err, "");
        } else if (argument == "--version") {
            EXPECT_EQ(run.status, 0);
            // Compares the whole output, so an extra line before or after the version fails.
            EXPECT_EQ(run.out, program + " " KIRANO_VERSION "\n");
            EXPECT_EQ(run.err, "");
        } else {
            // A refusal is told apart from help by status 2 and by writing to standard error
            // alone.
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.out, "");
            EXPECT_TRUE(startsWith(run.err, program + ": ")) << run.err;
            EXPECT_NE(run.err.find("unknown option: --bogus"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(program + " --help"), std::string::npos) << run.err;
        }
        EXPECT_FALSE(fs::exists(work / "sound")) << "a sound was played";
    }
    // Only after the last run is collected, as running programs still write below this folder.
    fs::remove_all(root);
}

}  // namespace
