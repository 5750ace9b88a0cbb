// The settings lookup over an arbitrary Kirano.ini: folder settings with their
// "@" macros (PGMKIRANO among them, which may refer to itself), typed reads, and
// a read that writes its default back. Every read must end; a value in which a
// macro was expanded holds no "\".
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "settings/ini.h"
#include "settings/settings.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const char* const kFolderKeys[][2] = {
    {"KIRANO", "PGMKIRANO"},   {"KIRANO", "KIRANO"},
    {"TRADUTOR", "DIRLETRAS"}, {"TRADUTOR", "DIRDIFONES"},
    {"QUADRIM", "DIRJOGOS"},   {"VELNATTS", "DIRDADOS"},
    {"KIRANO", "DIRSOM"},      {"", ""},
};

}  // namespace

static const fuzzing::Requires kinds{"folder set", "folder with a macro"};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& user = fuzzing::userIni();
    const std::string installed = fuzzing::scratchFolder() + "/root/Kirano.ini";
    // The input as the player's file, then as the installation's under an
    // empty file of the player's, which every read then falls through.
    for (bool asInstalled : {false, true}) {
        const std::string& file = asInstalled ? installed : user;
        fuzzing::writeFile(file, fuzzing::asText(data, size));
        fuzzing::writeFile(asInstalled ? user : installed, "");
        settings::resetSettings();
        for (const auto& k : kFolderKeys) {
            const std::string stored = settings::readIniValue(k[0], k[1], "", file);
            const std::string value = settings::readSetting(k[0], k[1]);
            const bool hasMacro =
                stored.find("@/") != std::string::npos || stored.find("@\\") != std::string::npos;
            if (hasMacro && value.find('\\') != std::string::npos) __builtin_trap();
            if (!stored.empty()) fuzzing::reached(hasMacro ? "folder with a macro" : "folder set");
        }
        settings::readNumber("TRADUTOR", "VELOCIDADE", 3, 1, 5);
        settings::readSwitch("KIRANO", "FALANDO");
        settings::readYesOr("KIRANO", "ECOAROPCAO", "Nao");
        settings::readSettingOr("KIRANO", "CARACTERESNAOFALAR", "");
    }
    settings::resetSettings();
    return 0;
}
