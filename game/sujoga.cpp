#include "game/sujoga.h"

#include <charconv>
#include <string>
#include <string_view>

#include "braille/first.h"
#include "console/keyboard.h"
#include "console/keycodes.h"
#include "console/output.h"
#include "console/screen.h"
#include "console/window.h"
#include "game/sucalc.h"
#include "game/suconfere.h"
#include "game/suconfig.h"
#include "game/sucores.h"
#include "game/sudesen.h"
#include "game/sudica.h"
#include "game/sufala.h"
#include "game/sumsg.h"
#include "game/sunotecmd.h"
#include "game/sunotes.h"
#include "game/sutempo.h"
#include "game/suundocmd.h"
#include "game/suvars.h"
#include "game/suverb.h"
#include "platform/platform.h"
#include "speech/clips.h"
#include "speech/numbers.h"
#include "speech/review.h"
#include "speech/speech.h"
#include "text/chars.h"
#include "ui/krform.h"

namespace sujoga {

namespace {

namespace key = console::key;

// The cell announcement the commands share.
using sufala::speakCell;

constexpr int panelColumn = 50;

// The character last dispatched; the game is saved at its end unless it is Esc.
uint8_t lastDispatched = key::escape;

using text::upperAscii;

int column() {
    return suvars::boardColumn();
}
int row() {
    return suvars::boardRow();
}
void moveCursor(int toColumn, int toRow) {
    suvars::setBoardColumn(toColumn);
    suvars::setBoardRow(toRow);
}

void sayMissingIn(suvars::UnitKind unit) {
    const suvars::DigitSet present = suvars::digitsPresent(suvars::board(), unit, column(), row());
    if (suverb::wordsAroundContent()) sumsg::showMessage("SUFALTA", 0);
    const std::string missing =
        suvars::digitListText(suvars::DigitSet(~present & suvars::allDigits));
    if (!missing.empty())
        speech::writeAndSpeak(missing);
    else
        sumsg::showMessage("SUNADA", 0);
}

// M: the cursor cell's marks, at every verbosity level (the minimal level
// leaves them out of the cell's announcement).
void sayCursorNotes() {
    const suvars::DigitSet marks =
        suvars::cellValue(column(), row()) == 0 ? sunotes::notesOf(column(), row()) : 0;
    if (marks == 0) {
        sumsg::showMessage("SUNTNENH", 0);
        return;
    }
    sumsg::showMessage("SUNTNOTS", 0);
    speech::writeAndSpeak(suvars::digitListText(marks));
}

// The cells of a unit one by one: a digit from its clip, an empty cell as a
// click and a pause. A waiting key ends the reading, as it cuts any speech.
void readCells(const int (&cells)[9][2], int emptyPauseMs) {
    for (const auto& cell : cells) {
        if (console::keyPressed()) return;
        const int value = suvars::cellValue(cell[0], cell[1]);
        if (value != 0) {
            speech::speakChar(uint8_t('0' + value));
        } else {
            speech::playClick();
            speech::pauseMs(emptyPauseMs);
        }
    }
}

// The cursor's board row, for a braille display in braille-first play.
void tellBrailleRow() {
    braille::BoardRow shown;
    shown.row = row();
    shown.column = column();
    for (int c = 0; c < 9; ++c) {
        shown.digits[c] = uint8_t(suvars::cellValue(c, row()));
        shown.entries[c] = suvars::cellVoice(suvars::board(), c, row()) == suvars::CellVoice::entry;
    }
    braille::showBoardRow(shown);
}

// B: braille-first play on or off.
void switchBrailleFirst() {
    braille::setBrailleFirst(!braille::brailleFirst());
    sumsg::showMessage(braille::brailleFirst() ? "SUBFLIGA" : "SUBFDESL", 0);
}

void dispatchPlain(uint8_t key) {
    switch (upperAscii(key)) {
        case key::ctrlL:
            readRow();
            break;
        case key::ctrlC:
            readColumn();
            break;
        case key::ctrlG:
            readBox();
            break;
        case key::tab:
            break;
        case key::enter:
            moveCursor(0, row() + 1);
            break;
        case key::escape:
            if (confirmAbandon()) suvars::setGameOver(true);
            break;
        case ' ':
        case '.':
            sunotecmd::digitKey('0');
            break;
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            sunotecmd::digitKey(char(key));
            break;
        case '$':
            if (sucalc::solveCommand()) {
                sudesen::drawBoard();
                suvars::setGameOver(true);
                lastDispatched = key::escape;  // a solved game is not saved
            }
            break;
        case 'A':
            gotoEasiestCell();
            break;
        case 'C':
            sayMissingInColumn();
            break;
        case 'D':
            sudica::askDigitPlaces();
            break;
        case 'E':
            sayStatistics();
            break;
        case 'F':
            sayCandidates();
            break;
        case 'G':
            sayMissingInBox();
            break;
        case 'H':
            sudica::giveHint();
            break;
        case '+':
            sudica::moreHint();
            break;
        case 'I':
            sayCursorPosition();
            break;
        case 'L':
            sayMissingInRow();
            break;
        case 'M':
            sayCursorNotes();
            break;
        case 'J':
            gotoRowAndColumn();
            break;
        case 'B':
            gotoBox();
            break;
        case 'K':
            checkBoard();
            break;
        case 'P':
            pauseGame();
            break;
        case key::ctrlT:
            sayPlayTime();
            break;
        case key::ctrlN:
            sunotecmd::fillAllNotes();
            break;
        case key::ctrlA:
            sunotecmd::clearAllNotes();
            break;
        case 'T':
            sayElapsedTime();
            break;
        case 'Z':
            suundocmd::zeroCommand();
            break;
        case 'N':
            sunotecmd::toggleNoteMode();
            break;
        case key::ctrlZ:
            suundocmd::undoCommand();
            break;
        case key::ctrlY:
            suundocmd::redoCommand();
            break;
        case 'R':
            suverb::repeatLastSaid();
            break;
        case 'V':
            suverb::cycleLevel();
            break;
        case 'X':
            sucores::toggleHighContrast();
            break;
        case key::ctrlB:
            switchBrailleFirst();
            break;
        case 'U':
            braille::showOlderAnswer();
            break;
        default:
            console::gotoXY(panelColumn, 5);
            sumsg::showMessage("SUAPF1", 0);
            console::gotoXY(panelColumn, 8);
            sumsg::showMessage("SUAPF9", 0);
            break;
    }
}

// Every extended key but F9 and the hot keys the key reader serves.
void dispatchExtended(uint8_t scan) {
    switch (scan) {
        case key::f1:
            suconfig::showInstructions();
            sudesen::drawScreen();
            sudesen::drawBoard();
            break;
        case key::f2:
            sufala::saveWithNotes(suvars::workFileName());
            break;
        case key::f3:
            suundocmd::reloadCommand();
            break;
        case key::f5:
            findDigit(true);
            break;
        case key::home:
            suvars::setBoardColumn(0);
            break;
        case key::up:
            suvars::setBoardRow(row() - 1);
            break;
        case key::pageUp:
            suvars::setBoardRow(0);
            break;
        case key::left:
            suvars::setBoardColumn(column() - 1);
            break;
        case key::right:
            suvars::setBoardColumn(column() + 1);
            break;
        case key::end:
            suvars::setBoardColumn(8);
            break;
        case key::down:
            suvars::setBoardRow(row() + 1);
            break;
        case key::pageDown:
            suvars::setBoardRow(8);
            break;
        case key::ctrlF5:
            findDigit(false);
            break;
        default:
            break;
    }
}

// A hot key chosen in the menu runs as the reader runs it when pressed.
bool runHotKey(const console::HotKeys& table, uint8_t code) {
    for (const console::HotKeys* keys = &table; keys != nullptr; keys = keys->below)
        for (const console::HotKey& hot : keys->keys)
            if (hot.code == code && hot.held == 0) {
                hot.action();
                return true;
            }
    return false;
}

// The key an item's text names before its " - ": a character ("L", "$"),
// "Esc", "F1" to "F12", or "Ctrl+" with a letter or a function key.
console::Key keyNamed(std::string_view name) {
    if (name == "Esc") return {.code = key::escape};
    const bool ctrl = name.starts_with("Ctrl+");
    if (ctrl) name.remove_prefix(5);
    if (name.size() >= 2 && name[0] == 'F') {
        int number = 0;
        const char* const last = name.data() + name.size();
        const auto [end, error] = std::from_chars(name.data() + 1, last, number);
        if (error == std::errc() && end == last && number >= 1 && number <= 12)
            return {.extended = true, .code = uint8_t((ctrl ? key::ctrlF1 : key::f1) + number - 1)};
    } else if (name.size() == 1) {
        const uint8_t c = uint8_t(name[0]);
        if (!ctrl) return {.code = c};
        if (text::isAsciiLetter(c)) return {.code = uint8_t(upperAscii(c) - 'A' + key::ctrlA)};
    }
    return {.code = key::tab};  // names no command
}

bool boardFull() {
    return suvars::isBoardFull(suvars::board());
}

int32_t elapsedNow() {
    return suvars::elapsedSeconds(platform::nowMs());
}

// "Tempo gasto: " and the seconds; nothing in the first second.
void sayElapsed(int32_t seconds) {
    if (seconds == 0) return;
    sumsg::showMessage("SUTEMPO", 0);
    speech::writeAndSpeakNumber(seconds);
}

// Whether `width` more characters fit on the panel's line.
bool fits(size_t width) {
    return console::whereX() + int(width) <= 81;
}

void nextPanelLine() {
    console::gotoXY(panelColumn, console::whereY() + 1);
}

// "1 hora, 5 minutos e 3 segundos": the parts that are not 0 (the seconds
// when all are), the last two joined by " e ", the others by a comma that is
// only written. Hours are counted in the feminine ("uma hora", "duas horas").
// A part that would pass the screen's edge goes to the panel's next line,
// its comma left behind and its "e" taken along.
void sayDuration(int32_t total) {
    const sutempo::THms time = sutempo::splitSeconds(total);
    struct TPart {
        int32_t count;
        const char* one;
        const char* many;
        bool feminine;
    };
    TPart parts[3];
    size_t count = 0;
    if (time.hours > 0) parts[count++] = {time.hours, "SUTMHORA", "SUTMHORS", true};
    if (time.minutes > 0) parts[count++] = {time.minutes, "SUTMMIN1", "SUTMMINS", false};
    if (time.seconds > 0 || count == 0)
        parts[count++] = {time.seconds, "SUTMSEG1", "SUTMSEGS", false};
    for (size_t i = 0; i < count; ++i) {
        const TPart& part = parts[i];
        const std::string number = std::to_string(part.count);
        const char* unit = part.count == 1 ? part.one : part.many;
        const size_t width = number.size() + sumsg::messageText(unit).size();
        const bool last = i + 1 == count;
        if (i == 0) {
            if (console::whereX() > panelColumn && !fits(width)) nextPanelLine();
        } else if (last) {
            if (fits(sumsg::messageText("SUTME").size() + width)) {
                sumsg::showMessage("SUTME", 0);
            } else {
                nextPanelLine();
                console::write("e ");
                sumsg::showMessage("SUTME", -1);
            }
        } else {
            console::write(",");
            if (fits(1 + width))
                console::write(" ");
            else
                nextPanelLine();
        }
        if (part.feminine) {
            console::write(number);
            speech::speakNumberWords(speech::numberToWords(part.count), true);
        } else {
            speech::writeAndSpeakNumber(part.count);
        }
        sumsg::showMessage(unit, 0);
    }
}

// The level's best time after a completed game, kept beside the work file.
// A game whose level is not known (saved before levels were kept) has none.
void announceBestTime(int32_t seconds) {
    const char level = suvars::level();
    if (level == 0) return;
    const std::string& work = suvars::workFileName();
    sutempo::TRecords records = sutempo::readRecords(work);
    const sutempo::TStanding standing = sutempo::completeLevel(records, level, seconds);
    const bool newBest = standing.standing != sutempo::Standing::notBetter;
    // A file that cannot be written loses only the keeping: the time is still said.
    if (newBest) sutempo::writeRecords(work, records);
    nextPanelLine();
    static const char* const keys[2][3] = {{"SURCFACI", "SURCMEDI", "SURCDIFI"},
                                           {"SURCNFAC", "SURCNMED", "SURCNDIF"}};
    sumsg::showMessage(keys[newBest][level == 'F' ? 0 : level == 'M' ? 1 : 2], 0);
    nextPanelLine();
    sayDuration(standing.best);
}

// A digit key 1-9 read with its echo; 0 for any other key.
int askedDigit() {
    uint8_t key = 0, ext = 0;
    speech::readKeyWithEcho(key, ext);
    return key >= '1' && key <= '9' ? key - '0' : 0;
}

void gaveUp() {
    console::gotoXY(panelColumn, 7);
    sumsg::showMessage("SUDESIST", 0);
}

}  // namespace

// ---- The play loop ----

void playLoop() {
    moveCursor(0, 0);
    suvars::setGameOver(false);
    sudesen::drawScreen();
    sudesen::drawBoard();
    suvars::startClock(platform::nowMs());
    // A continued game goes on counting from the time saved with it.
    suvars::carryClock(sunotes::loadedPlay().seconds);
    lastDispatched = key::escape;
    // A board loaded full goes straight to the end, and is not saved again.
    bool completed = boardFull();
    if (!completed) {
        console::gotoXY(panelColumn, 5);
        suverb::commandBegins();
        sumsg::showMessage("SUJOGINI", 0);
        speakCell(column(), row());
        while (!suvars::gameOver()) {
            sudesen::drawBoard();
            tellBrailleRow();
            bool announce = false;
            // The command begins with its key, so R says a hot key's words again.
            const console::Key read = console::readWholeKey(
                {.hotKeys = &speech::clockHotKeys(), .onKey = suverb::commandBegins});
            if (!read.extended) {
                lastDispatched = read.code;
                clearPanel();
                dispatchPlain(read.code);
            } else {
                announce = true;
                lastDispatched = 0;
                if (read.code == key::f9) {
                    suverb::menuOpens();
                    const console::Key chosen = optionsMenu();
                    suverb::commandBegins();
                    clearPanel();
                    if (!chosen.extended) {
                        lastDispatched = chosen.code;
                        dispatchPlain(chosen.code);
                    } else if (!runHotKey(speech::clockHotKeys(), chosen.code)) {
                        dispatchExtended(chosen.code);
                    }
                } else if (!read.served) {
                    dispatchExtended(read.code);
                }
            }
            clampCursor();
            if (announce) speakCell(column(), row());
            if (!suvars::gameOver() && boardFull()) {
                // The last digit is shown before the celebration holds the screen.
                sudesen::drawBoard();
                tellBrailleRow();
                speech::flushKeys();
                clearPanel();
                celebrate();
                completed = true;
                break;
            }
        }
    }
    if (completed) {
        speech::flushKeys();
        console::gotoXY(panelColumn, 15);
        sumsg::showMessage("SUARQFIN", 1);
        console::gotoXY(panelColumn, 16);
        // The name alone: the player knows where the game keeps its work file.
        const std::string& work = suvars::workFileName();
        speech::writelnAndSpeak(work.substr(work.rfind('/') + 1));
        suvars::setGameOver(true);
    }
    console::gotoXY(panelColumn, 23);
    if (lastDispatched != key::escape) sufala::saveWithNotes(suvars::workFileName());
    braille::closeBoard();
}

void clampCursor() {
    if (column() < 0) {
        suvars::setBoardColumn(0);
        speech::beep();
    }
    if (column() > 8) {
        suvars::setBoardColumn(8);
        speech::beep();
    }
    if (row() < 0) {
        suvars::setBoardRow(0);
        speech::beep();
    }
    if (row() > 8) {
        suvars::setBoardRow(8);
        speech::beep();
    }
}

void clearPanel() {
    for (int line = 4; line <= 24; ++line) {
        console::gotoXY(panelColumn, line);
        console::clearToEndOfLine();
    }
    console::gotoXY(panelColumn, 5);
}

bool confirmAbandon() {
    sumsg::showMessage("SUABAND", 0);
    if (sufala::answeredYes()) return true;
    console::gotoXY(panelColumn, 7);
    sumsg::showMessage("SUDESIST", 0);
    return false;
}

void celebrate() {
    speech::flushKeys();
    const int32_t seconds = elapsedNow();
    sayElapsed(seconds);
    console::gotoXY(panelColumn, console::whereY() + 2);
    sumsg::showMessage("SUPARABE", 0);
    announceBestTime(seconds);
    while (!console::keyPressed()) {
        console::gotoXY(panelColumn, 10);
        sumsg::showMessage("SUFOGOS", 0);
        // Whatever voice says it, each round ends before the next one starts,
        // with a short rest between them.
        speech::waitForSpeechEnd();
        speech::pauseMs(300);
    }
    speech::flushKeys();
}

// ---- Assistance commands ----

void sayMissingInRow() {
    sayMissingIn(suvars::UnitKind::row);
}

void sayMissingInColumn() {
    sayMissingIn(suvars::UnitKind::column);
}

void sayMissingInBox() {
    sayMissingIn(suvars::UnitKind::box);
}

void sayCandidates() {
    const suvars::DigitSet set = suvars::cellValue(column(), row()) != 0
                                     ? suvars::DigitSet(0)
                                     : suvars::allowedDigits(suvars::board(), column(), row());
    if (set != 0)
        speech::writeAndSpeak(suvars::digitListText(set));
    else
        sumsg::showMessage("SUNADA", 0);
}

void gotoEasiestCell() {
    int best = 9999, bestColumn = 0, bestRow = 0;
    bool single = false;
    for (int r = 0; r < 9 && !single; ++r)
        for (int c = 0; c < 9 && !single; ++c) {
            if (suvars::cellValue(c, r) != 0) continue;
            const int count = suvars::digitCount(suvars::allowedDigits(suvars::board(), c, r));
            if (count >= best) continue;
            best = count;
            bestColumn = c;
            bestRow = r;
            if (count == 1)
                single = true;  // nothing can beat a single candidate but a dead cell before it
            else
                speech::playClick();  // a tick for each better cell found
        }
    moveCursor(bestColumn, bestRow);
    if (suverb::wordsAroundContent()) sumsg::showMessage("SUPOSICI", 0);
    console::gotoXY(panelColumn, 7);
    suverb::sayCellPlace(column(), row());
    speech::beep();
    speech::beep();
    speakCell(column(), row());
}

void sayCursorPosition() {
    sumsg::showMessage("SULIN", 0);
    speech::writeAndSpeakNumber(row() + 1);
    sumsg::showMessage("SUCOL", 0);
    speech::writeAndSpeakNumber(column() + 1);
    sumsg::showMessage("SUIGREL", 0);
    speech::writeAndSpeakNumber(row() / 3 * 3 + column() / 3 + 1);
}

void sayElapsedTime() {
    sayElapsed(elapsedNow());
}

void sayStatistics() {
    int count[10] = {};
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) ++count[suvars::cellValue(c, r)];
    const int x = console::whereX(), y = console::whereY();
    speech::writeAndSpeakFeminineNumber(count[0]);  // agrees with the cells that follow
    sumsg::showMessage("SUCELVAZ", 0);
    for (int d = 1; d <= 9; ++d) {
        console::gotoXY(x, y + d);
        speech::writeAndSpeakNumber(d);
        sumsg::showMessage("SUOCORRE", 0);
        speech::writeAndSpeakNumber(count[d]);
    }
}

void findDigit(bool ask) {
    if (ask) {
        sumsg::showMessage("SUNUMBUS", 0);
        uint8_t key = 0, ext = 0;
        speech::readKeyWithEcho(key, ext);
        console::gotoXY(panelColumn, 7);
        if (key == '.') key = '0';
        if (key < '0' || key > '9') {
            sumsg::showMessage("SUDESIST", 0);
            return;
        }
        suvars::setSearchDigit(key - '0');
    }
    const int wanted = suvars::searchDigit();
    // From the cell right of the cursor to the end of the board; no wrap to the top.
    int c = column() + 1;
    for (int r = row(); r < 9; ++r, c = 0)
        for (; c < 9; ++c)
            if (suvars::cellValue(c, r) == wanted) {
                moveCursor(c, r);
                sudesen::drawCell(c, r);
                suverb::sayCellPlace(c, r);
                return;
            }
    sumsg::showMessage("SUFIMTAB", 0);
}

void readRow() {
    int cells[9][2];
    for (int c = 0; c < 9; ++c) cells[c][0] = c, cells[c][1] = row();
    readCells(cells, 500);
}

void readColumn() {
    int cells[9][2];
    for (int r = 0; r < 9; ++r) cells[r][0] = column(), cells[r][1] = r;
    readCells(cells, 500);
}

void readBox() {
    int cells[9][2];
    const int left = column() - column() % 3, top = row() - row() % 3;
    for (int i = 0; i < 9; ++i) cells[i][0] = left + i % 3, cells[i][1] = top + i / 3;
    readCells(cells, 700);
}

void gotoRowAndColumn() {
    sumsg::showMessage("SUIRLICO", 0);
    const int toRow = askedDigit();
    const int toColumn = toRow == 0 ? 0 : askedDigit();
    if (toColumn == 0) {
        gaveUp();
        return;
    }
    moveCursor(toColumn - 1, toRow - 1);
    speakCell(column(), row());
}

void gotoBox() {
    sumsg::showMessage("SUIRGREL", 0);
    const int box = askedDigit();
    if (box == 0) {
        gaveUp();
        return;
    }
    moveCursor((box - 1) % 3 * 3, (box - 1) / 3 * 3);
    console::gotoXY(panelColumn, 7);
    suverb::sayCellPlace(column(), row());
    speakCell(column(), row());
}

void checkBoard() {
    const suconfere::TCheck check = suconfere::checkEntries(suvars::board());
    switch (check.verdict) {
        case suconfere::Verdict::counted:
            if (check.wrong == 0) {
                sumsg::showMessage("SUCFNENH", 0);
            } else {
                speech::writeAndSpeakNumber(check.wrong);
                sumsg::showMessage(check.wrong == 1 ? "SUCFUM" : "SUCFVARI", 0);
            }
            break;
        case suconfere::Verdict::noSolution:
            sumsg::showMessage("SUCFALGU", 0);
            break;
        case suconfere::Verdict::notUnique:
            sumsg::showMessage("SUCFSEMU", 0);
            break;
    }
}

void sayPlayTime() {
    sumsg::showMessage("SUTMJOGO", 0);
    sayDuration(elapsedNow());
}

void pauseGame() {
    suvars::pauseClock(platform::nowMs());
    sumsg::showMessage("SUPAUSA", 0);
    console::gotoXY(panelColumn, 6);
    sumsg::showMessage("SUPAUSTC", 0);
    // Any key ends the pause and does nothing else; the clock's own keys are
    // answered and the pause goes on.
    console::Key k;
    do {
        k = console::readWholeKey({.altPrefix = true, .hotKeys = &speech::clockHotKeys()});
    } while (k.served || k.isChar(key::readAll) || k.isChar(key::waitForKey));
    speech::stopSpeech();
    suvars::resumeClock(platform::nowMs());
    console::gotoXY(panelColumn, 8);
    sumsg::showMessage("SURETOMA", 0);
}

console::Key optionsMenu() {
    // One line for each item added after the first ten.
    // clang-format off
    static const char* const items[] = {"SUFUN_L", "SUFUN_C", "SUFUN_G", "SUFUN_F", "SUFUN_A",
                                        "SUFUN_I", "SUFUN_T", "SUFUN_E", "SUFUN_Z", "SUFUN_DL",
                                        "SUFUN_F2", "SUFUN_F3",
                                        "SUFUN_CL", "SUFUN_CC", "SUFUN_CG",
                                        "SUFUN_F5", "SUFUN_CF5",
                                        "SUFUN_J", "SUFUN_B",
                                        "SUFUN_D", "SUFUN_K",
                                        "SUFUN_N", "SUFUN_M",
                                        "SUFUN_CN", "SUFUN_CA",
                                        "SUFUN_CZ", "SUFUN_CY",
                                        "SUFUN_R",
                                        "SUFUN_CT", "SUFUN_P",
                                        "SUFUN_F8", "SUFUN_CF8",
                                        "SUFUN_F1",
                                        "SUFUN_ESC",
                                        "SUDCMENU", "SUFUN_MAIS",
                                        "SUVBMENU",
                                        "SUCTMENU",
                                        "SUBFMENU",
                                        "SUPRMENU"};
    // clang-format on
    // Items that run their function once the menu has closed, so the screen
    // review reads the game; the loop then gets Tab, which does nothing.
    static const struct {
        const char* key;
        void (*run)();
    } functions[] = {
        {"SUREVTEL", speech::screenReview},
        {"SUBRLTRO", console::nextBrailleKeyMode},
        {"SUBRLDES", [] { console::setBrailleKeyMode(0); }},
    };
    krform::menuOpen(panelColumn, 5, 30, 1, 20);
    for (const char* key : items) krform::menuAdd(key, sumsg::messageText(key));
    for (const auto& f : functions) krform::menuAdd(f.key, sumsg::messageText(f.key));
    const int chosen = krform::menuClose();
    if (const int f = chosen - int(std::size(items)); f >= 1 && f <= int(std::size(functions))) {
        functions[f - 1].run();
        return {.code = key::tab};
    }
    if (chosen < 1 || chosen > int(std::size(items))) return {.code = key::tab};
    // Each item's text begins with the name of its command's key.
    const std::string text = sumsg::messageText(items[chosen - 1]);
    return keyNamed(std::string_view(text).substr(0, text.find(" - ")));
}

}  // namespace sujoga
