/*
 * Turns the command line into LaunchOptions and readies the platform they ask for. The launch
 * function drives it: parseLaunchOptions reads argv through getopt_long, then a help, version or
 * refused result ends the process, and a run result goes on to install the back end, the
 * transcript and last the quit signals. The parser itself prints nothing and doesn't exit; its
 * outcome is the returned LaunchRequest, with the reason for a refusal in error. The usage texts
 * come from a table of their own, separate from the one getopt_long reads.
 */
#include "console/launch.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>

#include "console/quit_signal.h"
#include "platform/headless/headless.h"
#include "platform/keyscript.h"
#include "platform/platform.h"
#include "platform/transcript.h"

#ifndef KIRANO_VERSION
#error "KIRANO_VERSION comes from the project's version in CMake"
#endif

namespace console {

namespace {

// getopt_long's codes for the long options, out of the range of short ones.
enum OptionCode : int {
    // Must stay the lowest code: the parser takes any nonzero optopt below it for a short option's
    // character.
    optHeadless = 0x100,
    optTerminal,
    optKeys,
    optTranscript,
    optHelp,
    optVersion,
};

// A row added here needs its own case in parseLaunchOptions, or the option is refused as unknown.
// The null row ends the table for getopt_long, which gets no count.
const option kOptions[] = {
    {"headless", no_argument, nullptr, optHeadless},
    {"terminal", no_argument, nullptr, optTerminal},
    {"keys", required_argument, nullptr, optKeys},
    {"transcript", required_argument, nullptr, optTranscript},
    {"help", no_argument, nullptr, optHelp},
    {"version", no_argument, nullptr, optVersion},
    {nullptr, 0, nullptr, 0},
};

// Finds an option's long name by its code, so messages spell it as the table does.
const char* optionName(int code) {
    for (const option& o : kOptions)
        if (o.name != nullptr && o.val == code) return o.name;
    return "?";
}

// The lines of the options in the usage, Portuguese then English.
struct OptionLine {
    const char* option[2];
    const char* about[2];
};

const OptionLine kOptionLines[] = {
    {{"--headless", "--headless"},
     {"sem janela nem som, num relógio virtual", "no window or sound, on a virtual clock"}},
    {{"--terminal", "--terminal"},
     {"no terminal de texto em que roda, sem janela",
      "in the text terminal it runs in, no window"}},
    {{"--keys ARQUIVO", "--keys FILE"},
     {"as teclas vêm do roteiro ARQUIVO (com --headless)",
      "the keys come from the script FILE (needs --headless)"}},
    {{"--transcript ARQUIVO", "--transcript FILE"},
     {"grava em ARQUIVO o que foi dito e mostrado", "writes what was said and shown to FILE"}},
    {{"--help", "--help"}, {"mostra esta ajuda e termina", "shows this help and ends"}},
    {{"--version", "--version"}, {"mostra a versão e termina", "shows the version and ends"}},
};

// language is 0 for Portuguese or 1 for English, and also indexes the two-element arrays of
// OptionLine.
std::string usageIn(const ProgramInfo& program, int language) {
    const UsageWords& words = language == 0 ? program.portuguese : program.english;
    std::string text = language == 0 ? "Uso: " : "Usage: ";
    text += program.name;
    text += language == 0 ? " [OPÇÃO]..." : " [OPTION]...";
    if (words.operands != nullptr) text += std::string(" [--] ") + words.operands;
    text += "\n";
    text += std::string(words.about) + "\n\n";
    for (const OptionLine& line : kOptionLines) {
        std::string option = std::string("  ") + line.option[language];
        // Pads to a 24-byte column. "  --transcript ARQUIVO" takes 22, leaving two spaces; a
        // longer option text would lose its gap, and past 24 bytes its end would be cut off. The
        // count is in bytes, so an accented letter would shift the column.
        option.resize(24, ' ');
        text += option + line.about[language] + "\n";
    }
    if (words.operandsAbout != nullptr) text += std::string("\n") + words.operandsAbout + "\n";
    return text;
}

}  // namespace

std::string usageText(const ProgramInfo& program) {
    return usageIn(program, 0) + "\n" + usageIn(program, 1);
}

std::string versionText(const ProgramInfo& program) {
    return std::string(program.name) + " " KIRANO_VERSION "\n";
}

// Fills options as it reads, so they may be half filled when the result is not run. The first
// --help, --version or bad option met decides the result at once; rules between options wait until
// the loop is over, so their order on the command line doesn't matter.
LaunchRequest parseLaunchOptions(int argc, char** argv, const ProgramInfo& program,
                                 LaunchOptions& options, std::string& error) {
    // 0 makes glibc start afresh, for a second parse in the same process. The
    // leading ':' tells a missing value apart from an unknown option, and
    // opterr = 0 keeps getopt's own messages (in the locale's words) away.
    optind = 0;
    opterr = 0;
    for (;;) {
        // The option string names no short options, so any "-x" comes back as an error. Long names
        // may be shortened while unambiguous, as in --head.
        const int code = getopt_long(argc, argv, ":", kOptions, nullptr);
        if (code == -1) break;
        switch (code) {
            case optHeadless:
                options.headless = true;
                break;
            case optTerminal:
                options.terminal = true;
                break;
            case optKeys:
            case optTranscript:
                // "--keys=" arrives as an empty value. It is refused because an empty file name
                // later means that the option was not given.
                if (*optarg == '\0') {
                    error = std::string("--") + optionName(code) +
                            " precisa de um nome de arquivo / needs a file name";
                    return LaunchRequest::refused;
                }
                (code == optKeys ? options.keysFile : options.transcriptFile) = optarg;
                break;
            case optHelp:
                return LaunchRequest::help;
            case optVersion:
                return LaunchRequest::version;
            case ':':
                // With a value missing, optopt holds the option's code from the table: a final
                // "--keys" leaves optKeys there.
                error = std::string("--") + optionName(optopt) +
                        " precisa de um nome de arquivo / needs a file name";
                return LaunchRequest::refused;
            // For "-x" optopt is 120, below 0x100, so the message names -x; "--headless=1" leaves
            // 0x100 there and the whole argument is quoted.
            default: {
                // A short option is named by optopt; a long one (unknown, ambiguous
                // or given a value it does not take) is the argument just read.
                std::string given = optopt != 0 && optopt < optHeadless
                                        ? std::string("-") + static_cast<char>(optopt)
                                        : std::string(argv[optind - 1]);
                error = "opção desconhecida / unknown option: " + given;
                return LaunchRequest::refused;
            }
        }
    }
    // getopt_long has moved the arguments behind the options by now, so "a --headless b" leaves a
    // and b here, in that order.
    for (int i = optind; i < argc; ++i) options.rest.push_back(argv[i]);
    if (!options.rest.empty() && program.portuguese.operands == nullptr) {
        error = "argumento a mais / unexpected argument: " + options.rest.front();
        return LaunchRequest::refused;
    }
    if (options.terminal && options.headless) {
        error = "--terminal e --headless não se usam juntas / cannot be used together";
        return LaunchRequest::refused;
    }
    if (!options.keysFile.empty() && !options.headless) {
        error = "--keys precisa de --headless / needs --headless";
        return LaunchRequest::refused;
    }
    return LaunchRequest::run;
}

namespace {

// Ends with status 2. pointToHelp is set for a bad command line and clear for a file that failed,
// where the usage would not help.
[[noreturn]] void refuse(const ProgramInfo& program, const std::string& reason, bool pointToHelp) {
    std::fprintf(stderr, "%s: %s\n", program.name, reason.c_str());
    if (pointToHelp) std::fprintf(stderr, "Veja / see: %s --help\n", program.name);
    std::exit(2);
}

}  // namespace

LaunchOptions launch(int argc, char** argv, const ProgramInfo& program) {
    LaunchOptions options;
    std::string error;
    switch (parseLaunchOptions(argc, argv, program, options, error)) {
        case LaunchRequest::help:
            std::fputs(usageText(program).c_str(), stdout);
            // Flushing before the exit lets a failed write, say to a full disk, show up as status
            // 1.
            std::exit(std::fflush(stdout) == 0 ? 0 : 1);
        case LaunchRequest::version:
            std::fputs(versionText(program).c_str(), stdout);
            std::exit(std::fflush(stdout) == 0 ? 0 : 1);
        case LaunchRequest::refused:
            refuse(program, error, true);
        case LaunchRequest::run:
            break;
    }
    if (options.headless) {
        platform::useBackend(platform::headlessBackend());
        std::vector<platform::ScriptEntry> script;
        if (!options.keysFile.empty() && !platform::loadKeyScript(options.keysFile, script, error))
            refuse(program, error, false);
        // Runs without --keys too, handing over an empty script.
        platform::headless::setScript(std::move(script));
    } else {
        platform::useBackend(platform::backendNamed(options.terminal ? "terminal" : "sdl"));
    }
    if (!options.transcriptFile.empty() && !platform::transcriptOpen(options.transcriptFile))
        refuse(program, "cannot write " + options.transcriptFile, false);
    // Comes last, so a start refused above leaves no handler or thread behind.
    watchQuitSignals();
    return options;
}

}  // namespace console
