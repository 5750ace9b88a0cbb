// A throw-away user config home and data root for one test, with
// XDG_CONFIG_HOME and KIRANO_DATA_ROOT pointing at them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "settings/settings.h"

// Gives each test its own directory tree under /tmp, points the environment at it, and puts the
// earlier values back afterwards. Settings are reset after each switch of environment, on the way
// in and on the way out. The paths are empty until SetUp has run, so a derived fixture calls it
// before using them.
class TempHome : public ::testing::Test {
  protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/kirano-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        config = base + "/config";
        root = base + "/root";
        userFolder = config + "/Kirano";
        userIni = userFolder + "/Kirano.ini";
        installedIni = root + "/Kirano.ini";
        // userFolder is not created here, so a test starts without a player's file until writeFile
        // makes one.
        std::filesystem::create_directories(config);
        std::filesystem::create_directories(root);
        saveAndSet("XDG_CONFIG_HOME", config, savedConfig);
        saveAndSet("KIRANO_DATA_ROOT", root, savedRoot);
        settings::resetSettings();
    }

    void TearDown() override {
        restore("XDG_CONFIG_HOME", savedConfig);
        restore("KIRANO_DATA_ROOT", savedRoot);
        settings::resetSettings();
        // With an error code remove_all reports a failed deletion instead of throwing, so
        // leftovers do not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }

    // Creates missing parent folders and replaces earlier content. It returns void because
    // ASSERT_TRUE needs that.
    static void writeFile(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        ASSERT_TRUE(out.good()) << path;
    }

    // A file that cannot be opened reads as an empty string.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Number of entries in a folder: shows left-over temporary files.
    static int entriesIn(const std::string& folder) {
        // Counts direct children only, subfolders included; a missing folder throws.
        int n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
        return n;
    }

    std::string base, config, root, userFolder, userIni, installedIni;

  private:
    static void saveAndSet(const char* name, const std::string& value,
                           std::optional<std::string>& saved) {
        const char* old = std::getenv(name);
        // Copied before setenv, which may invalidate the pointer from getenv. An unset variable
        // leaves the optional empty, so restore unsets it rather than setting it to an empty
        // value.
        if (old) saved = old;
        setenv(name, value.c_str(), 1);
    }
    static void restore(const char* name, const std::optional<std::string>& saved) {
        if (saved)
            setenv(name, saved->c_str(), 1);
        else
            unsetenv(name);
    }

    std::optional<std::string> savedConfig, savedRoot;
};
