// The speech fixture with a folder of files made by the test as the current
// folder, a key script, and what the player hears read back in cp1252.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/speech/speech_fixture.h"
#include "text/cp1252.h"
#include "ui/krarq.h"
#include "ui/krform.h"

class UiTest : public SpeechTest {
  protected:
    void SetUp() override {
        SpeechTest::SetUp();
        folder = base + "/files";
        std::filesystem::create_directories(folder);
        home = std::filesystem::current_path().string();
        ASSERT_EQ(::chdir(folder.c_str()), 0);
        krform::resetMenu();
        krarq::resetChooser();
        start();
    }

    void TearDown() override {
        ASSERT_EQ(::chdir(home.c_str()), 0);
        krform::resetMenu();
        krarq::resetChooser();
        SpeechTest::TearDown();
    }

    // Files (and folders, ending with "/") under the test folder; names are
    // given in cp1252 and made in UTF-8, as on any Linux disk.
    void makeFiles(const std::vector<std::string>& names, const std::string& contents = "x") {
        for (const auto& name : names) {
            std::string path = folder + "/" + text::cp1252ToUtf8(name);
            if (name.back() == '/')
                std::filesystem::create_directories(path);
            else
                std::ofstream(path, std::ios::binary) << contents;
        }
    }

    static void keys(const std::string& script) {
        std::vector<platform::ScriptEntry> entries;
        std::string error;
        ASSERT_TRUE(platform::parseKeyScript(script, entries, error)) << error;
        platform::headless::setScript(entries);
    }

    // What a player hears, cp1252: spoken texts, spelled texts, clips, beeps
    // and clicks (the characters and sounds under them left out).
    std::vector<std::string> heard() {
        std::vector<std::string> out;
        for (const auto& e : eventsOf({"say", "spell", "clip", "beep", "click"}))
            out.push_back(text::utf8ToCp1252(e));
        return out;
    }

    static std::string cwd() { return std::filesystem::current_path().string(); }

    std::string folder, home;
};
