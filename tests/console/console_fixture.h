// A console on the headless platform with a throw-away settings folder, so each
// test starts from no window, an empty key buffer and the settings it writes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/largeprint.h"
#include "console/screen.h"
#include "console/window.h"
#include "platform/headless/headless.h"
#include "platform/keyevents.h"
#include "platform/keyscript.h"
#include "platform/platform.h"

// What closeConsole throws instead of ending the test program.
struct ProgramEnded {
    int status;
};

class ConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kirano-console-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        std::filesystem::create_directories(base + "/config/Kirano");
        std::filesystem::create_directories(base + "/root");
        setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
        setenv("KIRANO_DATA_ROOT", (base + "/root").c_str(), 1);
        platform::useBackend(platform::headlessBackend());
        platform::headless::reset();
        console::setProgramExit([](int status) { throw ProgramEnded{status}; });
        console::resetConsole();
        console::resetLargePrint();
    }

    void TearDown() override {
        console::resetLargePrint();
        console::resetConsole();
        platform::headless::reset();
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }

    // Writes the user's Kirano.ini before the window opens.
    void settings(const std::string& text) {
        std::ofstream(base + "/config/Kirano/Kirano.ini", std::ios::binary) << text;
    }

    static void write(const std::string& bytes) {
        console::writeBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                            static_cast<uint16_t>(bytes.size()));
    }

    // Row `row` (1-based) of the screen as text, blanks kept.
    static std::string row(int row) {
        std::string text;
        for (int column = 1; column <= console::consoleColumns; ++column)
            text += static_cast<char>(console::screenCharAt(column, row));
        return text;
    }

    static std::string trimmedRow(int r) {
        std::string text = row(r);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    // Delivers the events of a key-script line (`Ctrl+Up`, `ç`, `MouseMiddle` ...).
    static void press(const std::string& keyLine) {
        std::vector<platform::ScriptEntry> entries;
        std::string error;
        ASSERT_TRUE(platform::parseKeyScript(keyLine, entries, error)) << error;
        for (const auto& entry : entries)
            for (const auto& event : platform::eventsForEntry(entry)) console::handleEvent(event);
    }

    static void keyDown(uint16_t key, uint8_t mods = 0) { console::translateKeyDown(key, mods); }
    static void keyUp(uint16_t key, uint8_t mods = 0) { console::translateKeyUp(key, mods); }

    // Every byte waiting in the key buffer.
    static std::vector<int> drainKeys() {
        std::vector<int> bytes;
        while (console::keyPressed()) bytes.push_back(console::readKey());
        return bytes;
    }

    std::string base;
};
