#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "settings/ini.h"

// Reads and rewrites keys of an arbitrary file; neither may crash or hang.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/kirano-ini-fuzz-" + std::to_string(getpid()) + ".ini";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    settings::readIniValue("VIDEO", "FONTE", "x", path);
    settings::readIniValue("kirano", "falando", "", path);
    settings::writeIniValue("VIDEO", "CORLETRA", "14", path);
    settings::writeIniValue("NOVA", "CHAVE", "valor", path);
    settings::readIniValue("NOVA", "CHAVE", "", path);
    unlink(path.c_str());
    return 0;
}
