/*
 * Drives the file chooser with scripted keys on real folders and compares the answer, what was
 * heard and what was drawn with tables of cases. A typical case fills a folder, clears the
 * transcript, queues its keys and then calls the chooser, which takes them from the queue. Pattern
 * matching, list building, sorting and short names are also tested directly, without keys. Answers
 * are names as shown, and diskPath turns them into names that open the file. The chooser keeps
 * state between calls, such as its folder and the last search text, so tests that depend on it
 * reset or set it first.
 */
#include <algorithm>

#include "console/screen.h"
#include "console/window.h"
#include "settings/settings.h"
#include "ui_fixture.h"

namespace {

// Adds to the common fixture a way to move to another folder and two readers of results. The
// member folder is the path that expected answers and the checks of the working folder are built
// from.
class Chooser : public UiTest {
  protected:
    // A new empty folder under the test folder, made current.
    void freshFolder(const std::string& name) {
        // The name has to be new for each call: create_directories accepts a folder that is
        // already there, and files left in it would show up in the list.
        folder = base + "/files/" + name;
        std::filesystem::create_directories(folder);
        // The chooser lists the working folder unless it is given another, so being in the new
        // folder is part of the setup. An ASSERT needs a function returning void, which is why the
        // path is handed over in folder.
        ASSERT_EQ(::chdir(folder.c_str()), 0);
    }

    // Takes the shown name of each entry, which is in cp1252, not the name on disk. That is why
    // accented letters in the expected lists are single bytes such as \xc1.
    static std::vector<std::string> names(const std::vector<krarq::TMySearchRec>& list) {
        std::vector<std::string> out;
        for (const auto& e : list) out.push_back(e.name);
        return out;
    }

    // The screen blocks the key script asked for, 25 rows each.
    std::vector<std::vector<std::string>> screens() {
        auto all = events();
        std::vector<std::vector<std::string>> out;
        // The bound lets a block through only if its 25 rows are there: with 26 events a "screen"
        // at 0 is taken together with events 1 to 25, and with 25 events it is not.
        for (size_t i = 0; i + 25 < all.size(); ++i)
            if (all[i] == "screen")
                out.emplace_back(all.begin() + static_cast<long>(i) + 1,
                                 all.begin() + static_cast<long>(i) + 26);
        return out;
    }
};

// Each case runs in a folder of its own and is checked three ways: the answer, the order of the
// sounds and the working folder afterwards.
TEST_F(Chooser, ChooseFileTable) {
    // One letter for each entry, so the letters heard tell where the cursor went.
    const std::vector<std::string> abcde = {"a.sud", "b.sud", "c.sud", "d.sud", "e.sud"};
    // Written out of order on purpose of the sort: the list opens on "2 x", since 2 comes before
    // 10 as a number, and the accented name sorts under a.
    const std::vector<std::string> numbered = {"10 x.sud", "2 x.sud", "\xc1rvore.sud"};
    // A lone letter does not keep to *.SUD, so "e" lists Eva.txt too, with the order that of the
    // names without accents: \xeb"a" as ea comes before \xe9lan as elan. The cursor can stand one
    // step outside the list at either end: the step there beeps, and Enter or Esc from there beeps
    // once more. A search that fails gives _NAOACH and says the same entry again.
    const struct {
        const char* label;
        std::vector<std::string> files;
        std::string script;
        std::string result;  // "@F" stands for the case's folder
        // Everything heard in order, so an extra or missing sound fails as well. Typed characters
        // are not in it, as the F5 cases show; the echo tests ask for char events by name.
        std::vector<std::string> heard;
    } cases[] = {
        {"Down in an empty field lists the *.SUD files, folders and hidden ones left out",
         {"b.sud", "a.SUD", "c.txt", "d.sud/", ".h.sud", "e.sudx"},
         "Down\nEnd\nUp\nEnter",
         "b.sud",
         {"say a", "say e.sudx", "say b"}},
        {"a typed folder is listed and the answer carries its full path",
         {"sub/", "sub/x.sud", "sub/y.sud", "z.sud"},
         "text sub\nDown\nDown\nEnter",
         "@F/sub/y.sud",
         {"say x", "say y"}},
        {"a typed folder with its slash",
         {"sub/", "sub/x.sud"},
         "text sub/\nUp\nEnter",
         "@F/sub/x.sud",
         {"say x"}},
        {"a folder that does not exist answers the typed prefix",
         {"a.sud"},
         "text nada/\nDown",
         "nada/",
         {}},
        {"nothing matching answers nothing", {"a.sud"}, "text q\nDown", "", {}},
        {"a lone e lists the names beginning with e in any accented form",
         {"exemplo.sud", "\xc9rica.sud", "\xe9lan.sud", "\xe8x.sud", "\xeanio.sud",
          "\xeb"
          "a.sud",
          "Eva.txt", "abc.sud", "zebra.sud", "\xedndio.sud"},
         "text e\nDown\nDown\nDown\nDown\nDown\nDown\nDown\nDown\nEsc",
         "",
         {"say \xeb"
          "a",
          "say \xe9lan", "say \xeanio", "say \xc9rica", "say Eva.txt", "say \xe8x", "say exemplo",
          "beep", "beep"}},
        {"numbers in natural order, accents folded",
         {"10 x.sud", "2 x.sud", "\xc1rvore.sud", "b.sud"},
         "Down\nDown\nDown\nDown\nEnter",
         "b.sud",
         {"say 2 x", "say 10 x", "say \xc1rvore", "say b"}},
        {"PgUp past the top beeps and says nothing; Down comes back to the first",
         abcde,
         "Down\nDown\nDown\nPgUp\nDown\nEnter",
         "a.sud",
         {"say a", "say b", "say c", "beep", "say a"}},
        {"Enter past the bottom answers nothing",
         abcde,
         "Down\nEnd\nDown\nEnter",
         "",
         {"say a", "say e", "beep", "beep"}},
        {"Tab in the list: two clicks and the field is back, empty",
         abcde,
         "Down\nTab\ntext x\nEnter",
         "x",
         {"say a", "click", "click"}},
        {"Esc in the list", abcde, "Down\nDown\nEsc", "", {"say a", "say b"}},
        {"Esc in the field", abcde, "text abc\nEsc", "", {}},
        {"Enter in the field answers the typed name", abcde, "text meu.sud\nEnter", "meu.sud", {}},
        {"F5 with Shift finds rv anywhere in a name",
         numbered,
         "Down\nShift+F5\ntext rv\nEnter\nEnter",
         "\xc1rvore.sud",
         {"say 2 x", "clip _BUSCAR", "clip _ACHEI", "say \xc1rvore"}},
        {"F5 without Shift wants the name to begin with rv",
         numbered,
         "Down\nF5\ntext rv\nEnter\nEnter",
         "2 x.sud",
         {"say 2 x", "clip _BUSCAR", "clip _NAOACH", "say 2 x"}},
        {"F5 ignores accents in the text searched for",
         numbered,
         "Down\nF5\ntext \xc3\xa1r\nEnter\nEnter",
         "\xc1rvore.sud",
         {"say 2 x", "clip _BUSCAR", "clip _ACHEI", "say \xc1rvore"}},
        {"F5 then Esc: two beeps and the cursor stays",
         numbered,
         "Down\nDown\nF5\nEsc\nEnter",
         "10 x.sud",
         {"say 2 x", "say 10 x", "clip _BUSCAR", "beep", "beep", "say 10 x"}},
        {"Ctrl+F5 repeats the search from the next entry, without wrapping",
         {"2 x.sud", "10 x.sud", "\xc1rvore.sud", "caixa.sud"},
         "Down\nShift+F5\ntext x\nEnter\nCtrl+Shift+F5\nCtrl+F5\nEnter",
         "caixa.sud",
         {"say 2 x", "clip _BUSCAR", "clip _ACHEI", "say 10 x", "clip _ACHEI", "say caixa",
          "clip _NAOACH", "say caixa"}},
        {"Left spells the short name, Right the long one",
         {"2 x.sud"},
         "Down\nLeft\nRight\nEnter",
         "2 x.sud",
         {"say 2 x", "spell 2X~1.SUD", "spell 2 x.sud"}},
        {"Shift+Down marks with a beep, Space toggles, Shift+Up unmarks",
         {"a.sud", "b.sud", "c.sud"},
         "Down\nShift+Down\nSpace\nShift+Up\nEnter",
         "a.sud",
         {"say a", "beep", "beep", "say b", "say b", "beep", "say a"}},
        {"Shift+Up on a marked entry clicks",
         {"a.sud", "b.sud"},
         "Down\nDown\n+\nShift+Up\nDown\nEnter",
         "b.sud",
         {"say a", "say b", "beep", "say b", "click", "say a", "say b"}},
        {"* marks all, / unmarks all",
         {"a.sud", "b.sud", "c.sud"},
         "Down\n*\nDown\n/\nDown\nEnter",
         "c.sud",
         {"say a", "beep", "say a", "beep", "say b", "say b", "say c"}},
        {"Shift+End marks to the end, Ctrl+Shift+End unmarks",
         {"a.sud", "b.sud", "c.sud"},
         "Down\nShift+End\nHome\nCtrl+Shift+End\nEnter",
         "c.sud",
         {"say a", "beep", "beep", "say c", "beep", "say a", "beep", "say c"}},
        {"Shift+Home marks from the first, Ctrl+Shift+Home too",
         {"a.sud", "b.sud", "c.sud"},
         "Down\nEnd\nShift+Home\nEnd\n-\nCtrl+Shift+Home\nDown\nEnter",
         "b.sud",
         {"say a", "say c", "beep", "say a", "say c", "say c", "beep", "beep", "say a", "beep",
          "say b"}},
        {"keys the list does not know say the entry again",
         {"a.sud", "b.sud"},
         "Down\nDown\nF2\nx\nEnter",
         "b.sud",
         {"say a", "say b", "say b", "say b"}},
    };
    // Counted up before use, so the folders are c1, c2 and so on in the order of the table.
    int n = 0;
    for (const auto& c : cases) {
        freshFolder("c" + std::to_string(++n));
        makeFiles(c.files);
        // Cleared after the files are made and just before the keys, so that heard() holds this
        // case alone.
        clearTranscript();
        keys(c.script);
        std::string result = krarq::chooseFile(10, "*.SUD");
        std::string expected = c.result;
        // The search from position 0 accepts @F only at the start. Cutting two characters leaves
        // the slash: "@F/sub/y.sud" becomes folder + "/sub/y.sud".
        if (expected.rfind("@F", 0) == 0) expected = folder + expected.substr(2);
        EXPECT_EQ(result, expected) << c.label;
        EXPECT_EQ(heard(), c.heard) << c.label;
        // Checked in every case, because an answer without a path is a name in the working folder
        // and would point elsewhere if a typed folder had stayed current.
        EXPECT_EQ(cwd(), folder) << c.label << ": the current folder is back";
    }
}

// Opens the list as a window on a blank screen, takes a picture while it is open and looks at the
// screen again after Esc.
TEST_F(Chooser, ListWindowLinesAndScreenPutBack) {
    makeFiles({"a.sud", "b.sud"});
    const struct {
        // Edges count from 1 and both ends belong to the window: columns 5 to 20 are 16 wide, the
        // length of the expected text. A window of more than one line begins each entry with a
        // blank, a window of one line does not.
        int left, top, right, bottom;
        int line;          // a line of the window
        std::string text;  // what the window shows there, from column `left`
        int lastColumn;    // the rightmost column the window writes
    } cases[] = {
        {5, 10, 20, 10, 10, "a.sud           ", 20},  // one line: no margin
        {5, 10, 20, 12, 10, " a.sud          ", 20},  // margin blank
        {5, 10, 20, 12, 12, "                ", 20},  // lines below the last entry: not written
        {61, 24, 80, 25, 25, " b.sud              ", 79},  // the bottom-right cell stays free
        {61, 20, 80, 40, 21, " b.sud              ", 79},  // a window below the screen is cut
    };
    for (const auto& c : cases) {
        // The screen is blank before the window opens, so both the cells right of the window and
        // the rows put back afterwards can be compared with blanks.
        console::setTextAttr(0x07);
        console::clearScreen();
        clearTranscript();
        // The script's screen step records the rows while the list is still open; Esc then closes
        // it and makes the answer "".
        keys("screen\nEsc");
        EXPECT_EQ(krarq::pickFromList(c.left, c.top, c.right, c.bottom, "*.sud", 0x20, 0), "");
        auto shown = screens();
        // Must stop the test on failure, as shown[0] is read next.
        ASSERT_EQ(shown.size(), 1u);
        const std::string& line = shown[0][static_cast<size_t>(c.line - 1)];
        EXPECT_EQ(line.substr(static_cast<size_t>(c.left - 1), c.text.size()), c.text)
            << c.left << "," << c.top << " line " << c.line;
        // From the column after lastColumn to column 80 the row must still be blank. For 20 that
        // is 60 blanks, and for 79 only the last cell.
        EXPECT_EQ(line.substr(static_cast<size_t>(c.lastColumn)),
                  std::string(static_cast<size_t>(80 - c.lastColumn), ' '));
        for (int r = 1; r <= 25; ++r) EXPECT_EQ(trimmedRow(r), "") << "screen put back, row " << r;
    }
}

// Looks in the log of drawn text for a whole window line with its two colours. A text matches
// wherever it was drawn since the log was last cleared, so the log is cleared before each window.
TEST_F(Chooser, ColoursOfTheList) {
    makeFiles({"a.sud", "b.sud", "pasta/"});
    // Compares the three channels one by one.
    auto same = [](platform::Rgb a, platform::Rgb b) {
        return a.r == b.r && a.g == b.g && a.b == b.b;
    };
    // Lines of a 20-column window: the margin blank, then the name in 19 columns.
    auto drawn = [&](std::string name, int fg) {
        // Padded to 19, so that with the margin blank it is the full 20 columns of the window. A
        // shorter text would not equal the logged one.
        name.resize(19, ' ');
        for (const auto& d : platform::headless::drawnText())
            if (d.text == " " + name && same(d.fg, console::paletteColour(fg)) &&
                same(d.bg, console::paletteColour(6)))
                return true;
        return false;
    };
    platform::headless::clearDrawLog();
    keys("Esc");
    // The filter 0x10 lists folders, so of the three names made here only pasta is an entry; 0x20
    // below lists the two files.
    EXPECT_EQ(krarq::pickFromList(1, 1, 20, 5, "*", 0x10, 0), "");
    EXPECT_TRUE(drawn("pasta", 3)) << "a folder";
    platform::headless::clearDrawLog();
    // Down goes to b.sud, + marks it and Up goes back to a.sud. The last step is needed: b.sud
    // shows the colour of a marked entry only once it is no longer the current one.
    keys("Down\n+\nUp\nEsc");
    EXPECT_EQ(krarq::pickFromList(1, 1, 20, 5, "*.sud", 0x20, 0), "");
    EXPECT_TRUE(drawn("a.sud", 14)) << "the current entry";
    EXPECT_TRUE(drawn("b.sud", 15)) << "an entry";
    EXPECT_TRUE(drawn("b.sud", 2)) << "a marked entry";
}

// The shown name has lost the real characters, so it cannot open the file by itself. The test
// follows the answer through diskPath and reads the file back.
TEST_F(Chooser, NameThatCp1252CannotHoldIsListedAndOpens) {
    std::string japanese = "\xe6\x97\xa5\xe6\x9c\xac.sud";  // UTF-8 on disk
    // The same name is put in a subfolder too, so that the answer with a path in front is also
    // turned back into the name on disk.
    std::filesystem::create_directories(folder + "/sub");
    for (const auto& dir : {folder, folder + "/sub"})
        std::ofstream(dir + "/" + japanese) << "conteudo";
    const struct {
        std::string script, answer, disk;
    } cases[] = {
        {"Down\nEnter", "??.sud", japanese},
        {"text sub/\nDown\nEnter", folder + "/sub/??.sud", folder + "/sub/" + japanese},
    };
    for (const auto& c : cases) {
        clearTranscript();
        keys(c.script);
        std::string answer = krarq::chooseFile(10, "*.SUD");
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(heard(), std::vector<std::string>{"say ??"});
        // Has to give the UTF-8 bytes for the last part and leave the folder in front of it as it
        // is.
        EXPECT_EQ(krarq::diskPath(answer), c.disk);
        std::ifstream in(krarq::diskPath(answer));
        std::string text;
        in >> text;
        EXPECT_EQ(text, "conteudo");
    }
    // Without anything lost the name is just converted: the cp1252 byte c1 becomes the UTF-8 pair
    // c3 81.
    EXPECT_EQ(krarq::diskPath("\xc1rvore.sud"), "\xc3\x81rvore.sud") << "any other name";
}

// Names with bytes no text encoding holds, control bytes, a terminal escape
// and a line break: each is listed, shown and said with "?" in their place,
// and the name chosen opens the file with those very bytes.
TEST_F(Chooser, NameWithAnyBytesIsShownSpokenAndOpenedSafely) {
    // Here each byte that cannot be shown gets its own ?, and the good bytes next to it stay: in
    // "\xc3(" only the first is replaced, and of the escape sequence "[31m" remains as plain text.
    const struct {
        std::string disk, shown;
    } cases[] = {
        {"\xfe\xff.sud", "??.sud"},
        {"a\x01\x1b[31m.sud", "a??[31m.sud"},
        {"l\nb.sud", "l?b.sud"},
        {"\xc3(.sud", "?(.sud"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // The distance from the start of the table is the row number, which gives the folders
        // bytes0 to bytes3. The raw names are not fit for that.
        freshFolder("bytes" + std::to_string(&c - cases));
        std::ofstream(folder + "/" + c.disk) << "conteudo";
        clearTranscript();
        keys("Down\nEnter");
        const std::string answer = krarq::chooseFile(10, "*.SUD");
        EXPECT_EQ(answer, c.shown);
        // The pattern's extension is not spoken, so the last 4 characters, ".sud", are cut:
        // "l?b.sud" is said as "l?b".
        EXPECT_EQ(heard(),
                  std::vector<std::string>{"say " + c.shown.substr(0, c.shown.size() - 4)});
        // The control bytes and the line break must come back exactly, or the open below finds no
        // file.
        EXPECT_EQ(krarq::diskPath(answer), c.disk);
        std::ifstream in(krarq::diskPath(answer));
        std::string text;
        in >> text;
        EXPECT_EQ(text, "conteudo");
    }
}

// Tests which entries a pattern and a filter let through, apart from their order.
TEST_F(Chooser, BuildFileListTable) {
    // A name ending in a slash makes a folder. pasta.sud/ fits *.SUD by its name, so only the
    // filter keeps it out of the lists of files.
    makeFiles({"a.sud", "B.SUD", "c.txt", "noext", ".oculto.sud", "pasta/", "pasta.sud/",
               "\xc9rica.sud", "ema", "x.sudoku", "\xe1gua.sud", "\xc2ncora.txt"});
    // A * is added to a pattern, which is why *.SUD also takes x.sudoku. Patterns parted by | are
    // joined, and a file that fits two of them is listed once. A lone letter takes its accented
    // forms, while \xc1* wants that accent and ignores only the case. The filter asks for every
    // one of its bits: 0x30 finds nothing, and the hidden file appears only under 0x02.
    const struct {
        std::string patterns;
        uint32_t filter;
        std::vector<std::string> names;
    } cases[] = {
        {"*.SUD", 0x20, {"a.sud", "B.SUD", "x.sudoku", "\xc9rica.sud", "\xe1gua.sud"}},
        {"e", 0x20, {"ema", "\xc9rica.sud"}},
        {"A", 0x20, {"a.sud", "\xc2ncora.txt", "\xe1gua.sud"}},
        {"",
         0x20,
         {"a.sud", "B.SUD", "c.txt", "ema", "noext", "x.sudoku", "\xc2ncora.txt", "\xc9rica.sud",
          "\xe1gua.sud"}},
        {"*.SUD|c", 0x20, {"a.sud", "B.SUD", "c.txt", "x.sudoku", "\xc9rica.sud", "\xe1gua.sud"}},
        {"*.sud|*.SUD", 0x20, {"a.sud", "B.SUD", "x.sudoku", "\xc9rica.sud", "\xe1gua.sud"}},
        {"?.sud", 0x20, {"a.sud", "B.SUD", "x.sudoku"}},  // "*" is appended
        {"*", 0x30, {}},  // folder and archive bits together: no entry has both
        {"\xc1*.sud", 0x20, {"\xe1gua.sud"}},
        {"*.SUD", 0x10, {"pasta.sud"}},
        {"*.sud", 0x02, {".oculto.sud"}},
        {"zzz", 0x20, {}},
    };
    for (const auto& c : cases) {
        auto got = names(krarq::buildFileList(c.patterns, c.filter));
        // Both sides are sorted by bytes, which is not the order of the chooser, just a common
        // one. A name listed twice would still show as a difference.
        std::sort(got.begin(), got.end());
        auto want = c.names;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << "\"" << c.patterns << "\" filter " << c.filter;
    }
}

// The one file and the one folder let each kind be checked from a list of length 1.
TEST_F(Chooser, EntryFields) {
    makeFiles({"grande arquivo.sudoku"}, std::string(1234, 'x'));
    std::filesystem::create_directories(folder + "/pasta");
    auto list = krarq::buildFileList("*", 0x20);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].size, 1234);
    EXPECT_EQ(list[0].attributes, krarq::attrArchive);
    // The blank is dropped, six characters are kept before ~1, and the extension is cut to three.
    EXPECT_EQ(list[0].shortName, "GRANDE~1.SUD");
    EXPECT_FALSE(list[0].marked);
    int32_t t = list[0].time;
    // The packed date holds the years since 1980 in its top 7 bits. The shift is done unsigned
    // because from 2044 on, 64 years after 1980, the top bit is set and a signed shift would give
    // a negative year.
    int year = 1980 + static_cast<int>(static_cast<uint32_t>(t) >> 25);
    EXPECT_GE(year, 2020) << "packed date of today";
    auto folders = krarq::buildFileList("*", 0x10);
    ASSERT_EQ(folders.size(), 1u);
    // Only the folder bit is looked at, so other bits on the folder do not matter; the file above
    // must have the archive bit and nothing else.
    EXPECT_EQ(folders[0].attributes & krarq::attrFolder, krarq::attrFolder);
}

TEST_F(Chooser, SortTable) {
    // Builds an entry with just the fields sorting can use here, with the shown name and the disk
    // name alike.
    auto rec = [](std::string name, int32_t size, int32_t time) {
        krarq::TMySearchRec r;
        r.name = r.diskName = std::move(name);
        r.size = size;
        r.time = time;
        return r;
    };
    // Negative as an int32_t, so it sorts last by time only if stamps are compared as unsigned:
    // 0x9A000000 shifted right by 25 is 77, and 1980 + 77 is 2057.
    const int32_t late = static_cast<int32_t>(0x9A000000u);  // a stamp of 2057: top bit set
    // No two sizes and no two times are equal, so in modes 2 and 3 no order depends on how ties
    // are settled.
    std::vector<krarq::TMySearchRec> list = {
        rec("10 x.sud", 30, 300),  rec("2 x.sud", 10, late), rec("\xc1rvore.sud", 20, 100),
        rec("arvore.txt", 5, 200), rec("Zeta", 40, 50),      rec("b.sud", 15, 400),
        rec("100.sud", 1, 10),
    };
    // Mode 0 sorts by name, with numbers by value and case and accents aside. Mode 1 sorts by
    // extension, none first, then by name. Mode 2 goes by size and mode 3 by time, both from the
    // smallest.
    const struct {
        int mode;
        std::vector<std::string> order;
    } cases[] = {
        {0, {"2 x.sud", "10 x.sud", "100.sud", "\xc1rvore.sud", "arvore.txt", "b.sud", "Zeta"}},
        {1, {"Zeta", "2 x.sud", "10 x.sud", "100.sud", "\xc1rvore.sud", "b.sud", "arvore.txt"}},
        {2, {"100.sud", "arvore.txt", "2 x.sud", "b.sud", "\xc1rvore.sud", "10 x.sud", "Zeta"}},
        {3, {"100.sud", "Zeta", "\xc1rvore.sud", "arvore.txt", "10 x.sud", "b.sud", "2 x.sud"}},
    };
    for (const auto& c : cases) {
        // A fresh copy for each mode, so that no mode starts from the order the one before it
        // left.
        auto sorted = list;
        krarq::sortFileList(sorted, c.mode);
        EXPECT_EQ(names(sorted), c.order) << "mode " << c.mode;
    }
}

// Matches one pattern as it stands. Nothing is appended here, so the * that buildFileList adds is
// written out in the rows.
TEST_F(Chooser, PatternTable) {
    // The pattern must use up the whole name: a*b*c takes "aXbYbZc", where the second * covers
    // "YbZ", but not "aXbYc d", which goes on after its last c.
    const struct {
        std::string pattern, name;
        bool matches;
    } cases[] = {
        {"*.SUD*", "exemplo.sud", true},
        {"*.SUD*", "exemplo.sudoku", true},
        {"*.SUD*", "exemplo.txt", false},
        {"e*.*", "ema", true},  // ".*" also stands for no extension
        {"e*.*", "abc", false},
        {"?.sud*", "a.sud", true},
        {"?.sud*", "ab.sud", false},
        {"\xc9*.*", "\xe9lan.sud", true},  // case folded beyond ASCII
        {"\xc9*.*", "elan.sud", false},    // but accents count
        {"*.*", "noext", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYc d", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(krarq::matchesPattern(c.pattern, c.name), c.matches)
            << c.pattern << " " << c.name;
}

TEST_F(Chooser, ShortNameTable) {
    // A name that already fits 8.3 is only put in capitals. Any other change adds ~1 after at most
    // six characters: "nomecomprido" gives NOMECO~1. Blanks and extra dots are dropped, so the
    // last dot alone starts the extension, and + becomes _.
    const struct {
        std::string longName, shortName;
    } cases[] = {
        {"2 x.sud", "2X~1.SUD"},
        {"exemplo.sud", "EXEMPLO.SUD"},  // already 8.3
        {"LEIAME", "LEIAME"},
        {"\xe1rvore grande.sudoku", "\xc1RVORE~1.SUD"},
        {"muito.longo.nome.txt", "MUITOL~1.TXT"},
        {".bashrc", "BASHRC~1"},
        {"a+b.txt", "A_B~1.TXT"},
        {"nomecomprido", "NOMECO~1"},
        {"...", "_~1"},
        {"o\xf7p\xff.txt", "O\xf7P\x9f.TXT"},  // the division sign stays; y-diaeresis has a capital
    };
    for (const auto& c : cases) EXPECT_EQ(krarq::shortNameFor(c.longName), c.shortName);
}

// Calls the search prompt by itself, checking the text, the key that ended it and the echo.
TEST_F(Chooser, ReadSearchText) {
    // In the first row Backspace says the letter it removes after the _DEL clip; with nothing left
    // it beeps, and so does F3. With both settings off typing is silent, but the letter removed,
    // char 98, is still said. Esc beeps twice and gives an empty text.
    const struct {
        std::string settingsText, script, text;
        // The character code of the ending key: 13 for Enter, 27 for Esc.
        uint8_t endKey;
        std::vector<std::string> heard;
    } cases[] = {
        {"",
         "a\nBackspace\nBackspace\nF3\nb\nc\nEnter",
         "bc",
         13,
         {"char 97", "clip _DEL", "char 97", "beep", "beep", "char 98", "char 99"}},
        {"[KIRANO]\nFALANDO=Nao\nFALARTUDO=Nao\n", "a\nb\nBackspace\nEnter", "a", 13, {"char 98"}},
        {"", "a\nEsc", "", 27, {"char 97", "beep", "beep"}},
    };
    for (const auto& c : cases) {
        // The settings are written before speech is reset and started again, so that the row runs
        // with its own echo setting and not with that of the row before.
        settings(c.settingsText);
        speech::resetSpeech();
        start();
        keys(c.script);
        // Set to 0, which no row expects, so a call that leaves it untouched is noticed.
        uint8_t endKey = 0;
        EXPECT_EQ(krarq::readSearchText(endKey), c.text) << c.script;
        EXPECT_EQ(endKey, c.endKey);
        EXPECT_EQ(eventsOf({"char", "clip", "beep"}), c.heard) << c.script;
    }
}

// F4 in the chooser's field switches the typing echo for the list's search too.
TEST_F(Chooser, EchoSwitchedInTheFieldHoldsInTheSearch) {
    // F4 turns the current state over rather than switching the echo off: with FALANDO=Nao it
    // brings the echo back.
    const struct {
        const char* ini;
        const char* keys;
        std::vector<std::string> echoed;
    } cases[] = {
        {"", "Down\nF5\ntext ca\nEnter\nEnter", {"char 99", "char 97"}},
        {"", "F4\nDown\nF5\ntext ca\nEnter\nEnter", {}},
        {"[KIRANO]\nFALANDO=Nao\n", "Down\nF5\ntext ca\nEnter\nEnter", {}},
        {"[KIRANO]\nFALANDO=Nao\n", "F4\nDown\nF5\ntext ca\nEnter\nEnter", {"char 99", "char 97"}},
    };
    // F5 looks for names beginning with the text, so "ca" leads from a.sud to casa.sud.
    makeFiles({"a.sud", "casa.sud"});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ini) + c.keys);
        settings(c.ini);
        speech::resetSpeech();
        start();
        keys(c.keys);
        EXPECT_EQ(krarq::chooseFile(10, "*.SUD"), "casa.sud");
        // The characters heard while the search text is typed.
        std::vector<std::string> echoed;
        // True between the clip _BUSCAR, which opens the search, and _ACHEI, which reports a hit.
        // Characters outside that stretch are not counted.
        bool searching = false;
        for (const auto& e : eventsOf({"char", "clip"})) {
            if (e == "clip _BUSCAR" || e == "clip _ACHEI") searching = e == "clip _BUSCAR";
            if (searching && e.starts_with("char ")) echoed.push_back(e);
        }
        EXPECT_EQ(echoed, c.echoed);
        // Shows that the search was really made and found its entry. Without it an empty echo list
        // could also mean that no search took place.
        EXPECT_EQ(eventsOf({"clip"}).back(), "clip _ACHEI");
    }
}

// A speed chosen with Ctrl+F4 in the chooser's field stays whole afterwards.
TEST_F(Chooser, SpeedChosenInTheFieldOutlivesTheChooser) {
    // Records the phrase at speed 5, returns to 3, chooses 5 again from inside the chooser and
    // expects the very same sound.
    settings("[SINTETIZADOR]\nRAPIDINHO5=Sim\n");
    speech::resetSpeech();
    start(5);
    const PhraseSound wanted = phraseSound("guarda chuva");
    speech::speechDone();
    start(3);
    // If the two speeds sounded alike, the comparison at the end would hold even when the choice
    // had no effect.
    ASSERT_NE(phraseSound("guarda chuva"), wanted);
    makeFiles({"a.sud"});
    // The 5 answers the Ctrl+F4 prompt and is not typed into the field; Down then opens the list
    // as usual.
    keys("Ctrl+F4\n5\nDown\nEnter");
    EXPECT_EQ(krarq::chooseFile(10, "*.SUD"), "a.sud");
    EXPECT_EQ(phraseSound("guarda chuva"), wanted);
}

// The second call never types a search text: Ctrl+F5 finds casa.sud from a.sud with the "c" typed
// in the first call, passing over bola.sud. A resetChooser between the two calls would spoil the
// test.
TEST_F(Chooser, SearchTextOutlivesTheList) {
    makeFiles({"a.sud", "bola.sud", "casa.sud", "dado.sud"});
    keys("Down\nF5\ntext c\nEnter\nEnter");
    EXPECT_EQ(krarq::chooseFile(10, "*.SUD"), "casa.sud");
    clearTranscript();
    keys("Down\nCtrl+F5\nEnter");
    EXPECT_EQ(krarq::chooseFile(10, "*.SUD"), "casa.sud");
    EXPECT_EQ(heard(), (std::vector<std::string>{"say a", "clip _ACHEI", "say casa"}));
}

// The chooser's own folder: listed and opened from, while the working folder
// (holding a file of its own) stays where it is.
TEST_F(Chooser, OwnFolderIsListedAndOpenedWithoutChangingTheWorkingFolder) {
    // fora.sud lies in the working folder and not in nivel, so it would give itself away if the
    // wrong folder were listed.
    makeFiles(
        {"fora.sud", "nivel/", "nivel/a.sud", "nivel/b.sud", "nivel/sub/", "nivel/sub/c.sud"});
    const std::string level = folder + "/nivel";
    // The answer from a typed folder is expected with links resolved. canonical throws for a path
    // that does not exist, so the folders must be made first.
    const std::string sub = std::filesystem::canonical(level + "/sub").string();
    const struct {
        const char* script;
        // An entry of the chooser's own folder is answered by its bare name, and diskPath adds the
        // folder. An entry of a typed folder already carries its full path, so answer and disk are
        // the same.
        std::string answer, disk;
        std::vector<std::string> heard;
    } cases[] = {
        {"Down\nEnter", "a.sud", level + "/a.sud", {"say a"}},
        {"Down\nDown\nEnter", "b.sud", level + "/b.sud", {"say a", "say b"}},
        {"text b.sud\nEnter", "b.sud", level + "/b.sud", {}},
        {"text sub/\nDown\nEnter", sub + "/c.sud", sub + "/c.sud", {"say c"}},
        {"text sub\nDown\nEnter", sub + "/c.sud", sub + "/c.sud", {"say c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Puts away what the row before left, and only then is the folder set.
        krarq::resetChooser();
        krarq::setFolder(level);
        clearTranscript();
        keys(c.script);
        std::string answer = krarq::chooseFile(10, "*.SUD");
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(krarq::diskPath(answer), c.disk);
        EXPECT_TRUE(std::filesystem::is_regular_file(krarq::diskPath(answer)));
        EXPECT_EQ(heard(), c.heard);
        EXPECT_EQ(cwd(), folder);
    }
    // No keys are queued for this call: with nothing to list it has to return "" on its own.
    krarq::setFolder(level + "/nada");
    EXPECT_EQ(krarq::pickFromList(1, 1, 20, 5, "*.sud", 0x20, 0), "") << "a folder that is gone";
    // The list below must hold fora.sud alone, which shows that the level set before is no longer
    // used.
    krarq::setFolder("");
    EXPECT_EQ(names(krarq::buildFileList("*.sud", 0x20)), std::vector<std::string>{"fora.sud"})
        << "empty is the working folder";
}

TEST_F(Chooser, FolderIsBackWhenTheProgramEndsInTheList) {
    makeFiles({"sub/", "sub/a.sud"});
    keys("text sub/\nDown");  // the script ends with the list open: the window closes
    // The exception leaves chooseFile midway, so the working folder has to be right on that way
    // out too, not just after an answer.
    EXPECT_THROW(krarq::chooseFile(10, "*.SUD"), ProgramEnded);
    EXPECT_EQ(cwd(), folder);
}

// A caller's extras join the plain list only: its own first entry, never
// sorted, which opens the list even on a folder without files; and the
// matching files of another folder, answered with that folder.
TEST_F(Chooser, CallersFirstEntryAndOtherFoldersJoinThePlainList) {
    // vazio has no files, so only the caller's entry can open a list there. In mais the pattern f
    // *.sud takes "f 1.sud" and must leave "m 1.sud" out.
    makeFiles({"nivel/", "nivel/b.sud", "nivel/a.sud", "vazio/", "mais/", "mais/f 1.sud",
               "mais/m 1.sud", "nivel/sub/", "nivel/sub/c.sud"});
    const std::string more = std::filesystem::canonical(folder + "/mais").string();
    // The text of the first entry, then pairs of a folder and the pattern for its files.
    const krarq::TListExtras extras{"Novo jogo", {{more, "f *.sud"}}};
    // For nivel the plain list runs Novo jogo, a, b, f 1: End reaches f 1, which is answered with
    // its folder, and a second Down reaches a.sud.
    const struct {
        const char* level;
        const char* script;
        std::string name;
        // Three outcomes share an empty name and are told apart by cancelled: Esc sets it, while
        // Enter outside the list does not. firstEntry tells the caller's entry from a file that
        // might bear the same name.
        bool firstEntry, cancelled;
        std::vector<std::string> heard;
    } cases[] = {
        {"nivel", "Down\nEnter", "Novo jogo", true, false, {"say Novo jogo"}},
        {"vazio", "Down\nEnter", "Novo jogo", true, false, {"say Novo jogo"}},
        {"nivel",
         "Down\nEnd\nEnter",
         more + "/f 1.sud",
         false,
         false,
         {"say Novo jogo", "say f 1"}},
        {"nivel", "Down\nDown\nEnter", "a.sud", false, false, {"say Novo jogo", "say a"}},
        // A typed name or folder lists without the extras.
        {"nivel", "text sub/\nDown\nEnter", "", false, false, {"say c"}},
        {"nivel", "Esc", "", false, true, {}},
        {"nivel", "Down\nEsc", "", false, true, {"say Novo jogo"}},
        // Enter past the end chooses nothing, which is not Esc.
        {"nivel", "Down\nUp\nEnter", "", false, false, {"say Novo jogo", "beep", "beep"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        krarq::resetChooser();
        krarq::setFolder(folder + "/" + c.level);
        clearTranscript();
        keys(c.script);
        const krarq::TChoice choice = krarq::chooseFrom(10, "*.SUD", extras);
        // This answer carries the path of the typed folder, so only the part after the last slash
        // is compared, and the name in its row stays empty.
        if (std::string(c.script).rfind("text sub/", 0) == 0) {
            EXPECT_EQ(choice.name.substr(choice.name.rfind('/') + 1), "c.sud");
        } else {
            EXPECT_EQ(choice.name, c.name);
        }
        EXPECT_EQ(choice.firstEntry, c.firstEntry);
        EXPECT_EQ(choice.cancelled, c.cancelled);
        EXPECT_EQ(heard(), c.heard);
        // The caller's entry is a label and an empty name is no choice, so neither has a file to
        // look for.
        if (!choice.firstEntry && !choice.name.empty()) {
            EXPECT_TRUE(std::filesystem::is_regular_file(krarq::diskPath(choice.name)));
        }
    }
}

// The list says its entries without the extension its pattern asks for: a
// list of puzzles is all ".sud". Other names, a name spelled with Right, and
// a list of every file keep theirs.
TEST_F(Chooser, EntriesAreSaidWithoutThePatternsExtension) {
    makeFiles({"a.sud", "b.SUD", "c.sudoku", "d.txt"});
    // With *.SUD the name b.SUD is said as "b", the case of the extension aside. c.sudoku is
    // listed by the same pattern but has another extension and is said in full.
    const struct {
        const char* pattern;
        const char* script;
        std::vector<std::string> heard;
    } cases[] = {
        {"*.SUD",
         "Down\nDown\nDown\nRight\nEnter",
         {"say a", "say b", "say c.sudoku", "spell c.sudoku"}},
        {"*.SUD", "Down\nDown\nRight\nEnter", {"say a", "say b", "spell b.SUD"}},
        {"*",
         "Down\nDown\nDown\nDown\nEnter",
         {"say a.sud", "say b.SUD", "say c.sudoku", "say d.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.script);
        clearTranscript();
        keys(c.script);
        // The answer is not looked at, as only the words spoken are tested here.
        krarq::chooseFile(10, c.pattern);
        EXPECT_EQ(heard(), c.heard);
    }
}

// A typed name is found as the list shows names: case and accents aside, the
// pattern's extension left out, or by a beginning that only one entry has;
// the generated puzzles of the caller's other folder are found too.
TEST_F(Chooser, TypedNameIsFoundAsTheListShowsIt) {
    // The names overlap on purpose: a begins ab and arvore, and cas begins both casa and casebre.
    makeFiles({"a.sud", "ab.sud", "\xc1rvore.sud", "casa.sud", "casebre.sud", "x.txt", "sub/",
               "sub/cubo.sud", "mais/", "mais/f 1.sud"});
    const std::string more = std::filesystem::canonical(folder + "/mais").string();
    const krarq::TListExtras extras{"Novo jogo", {{more, "f *.sud"}}};
    // A whole name wins over a beginning, so "a" is a.sud although other names start with it.
    // Blanks around the text are ignored. A beginning that fits two entries, or a name the pattern
    // does not list, comes back as it was typed.
    const struct {
        const char* typed;
        std::string answer, disk;  // disk "" when the answer is no file
    } cases[] = {
        {"a", "a.sud", "a.sud"},  // the whole name before an entry it begins
        {"A.SUD", "a.sud", "a.sud"},
        {"arvore", "\xc1rvore.sud", "\xc3\x81rvore.sud"},
        {"caseb", "casebre.sud", "casebre.sud"},
        {"  casa ", "casa.sud", "casa.sud"},
        {"cas", "cas", ""},  // two begin with it
        {"x", "x", ""},      // not a puzzle
        {"sub/CU", "sub/cubo.sud", "sub/cubo.sud"},
        {"f 1", more + "/f 1.sud", more + "/f 1.sud"},
        {"nada", "nada", ""},
        {"ab.sud", "ab.sud", "ab.sud"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        krarq::resetChooser();
        // Enter is pressed in the field itself, so the list is never opened and the typed text
        // alone decides.
        keys(std::string("text ") + c.typed + "\nEnter");
        const krarq::TChoice choice = krarq::chooseFrom(10, "*.SUD", extras);
        EXPECT_EQ(choice.name, c.answer);
        // A typed name is an answer of its own kind, even when nothing was found for it.
        EXPECT_FALSE(choice.firstEntry || choice.cancelled);
        if (!c.disk.empty()) {
            EXPECT_EQ(krarq::diskPath(choice.name), c.disk);
            EXPECT_TRUE(std::filesystem::is_regular_file(krarq::diskPath(choice.name)));
        } else {
            // An unmatched text must not turn into the path of a file: "x" stays "x" and does not
            // lead to x.txt.
            EXPECT_FALSE(std::filesystem::exists(krarq::diskPath(choice.name)));
        }
    }
}

}  // namespace
