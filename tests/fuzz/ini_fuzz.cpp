#include <unistd.h>

#include <cstdint>
#include <string>

#include "settings/ini.h"
#include "tests/fuzz/fuzz_support.h"

static const fuzzing::Requires kinds{"value found", "key written and read back"};

// Reads and rewrites keys of an arbitrary file; neither may crash or hang.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // In the scratch folder (in memory where it can be): the writes' fsync costs nothing.
    static const std::string path = fuzzing::scratchFolder() + "/Kirano.ini";
    fuzzing::writeFile(path, fuzzing::asText(data, size));
    if (settings::readIniValue("VIDEO", "FONTE", "x", path) != "x") fuzzing::reached("value found");
    settings::readIniValue("kirano", "falando", "", path);
    settings::writeIniValue("VIDEO", "CORLETRA", "14", path);
    settings::writeIniValue("NOVA", "CHAVE", "valor", path);
    if (settings::readIniValue("NOVA", "CHAVE", "", path) == "valor")
        fuzzing::reached("key written and read back");
    unlink(path.c_str());
    return 0;
}
