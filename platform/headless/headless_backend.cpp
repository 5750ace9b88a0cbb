// The headless platform: a virtual clock, scripted input, an in-memory clipboard
// and a record of what would have been drawn. Waiting jumps the clock to the
// next scheduled thing; a key without a wait arrives when the program is idle.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/headless/headless.h"

namespace platform::headless {

namespace {

// Close the window this long after the last key when the program never idles.
constexpr uint64_t closeAfterLastKeyMs = 60000;
constexpr size_t drawLogLimit = 8192;

// An event waiting for its virtual time. `order` rises with each insertion and settles ties, so
// events due in the same millisecond come out in the order they were scheduled.
struct Scheduled {
    uint64_t at;
    uint64_t order;
    Event event;
    bool busy;
};

// All that the back end remembers, in one object so that reset can replace it whole. Times are
// virtual milliseconds except audioEndUs. The wake-up flag is kept apart because other threads set
// it, and this state has no lock.
struct State {
    uint64_t now = 0;
    std::deque<Event> queue;
    std::vector<Scheduled> scheduled;
    uint64_t scheduleOrder = 0;
    std::vector<ScriptEntry> script;
    // Index of the first script entry not yet delivered; equal to the script's size when all are.
    size_t next = 0;
    // Both the delay of the next timed key and the closing timeout are counted from here.
    uint64_t lastKeyAt = 0;
    bool closeSent = false;
    std::tm wallStart{};
    int wallStartMs = 0;
    bool window = false;
    WindowRequest windowRequest;
    std::string title;
    std::map<FontHandle, FontRequest> fonts;
    FontHandle nextFont = 1;
    std::vector<DrawnText> text;
    std::vector<FilledRect> rects;
    CaretState caret{};
    std::string clipboard;
    bool hasClipboard = false;
    int presents = 0;
    int workWidth = 1024, workHeight = 734;
    bool focus = true;
    // Audio sink.
    bool audioOpen = false;
    AudioFormat audioFormat;
    uint64_t audioEndUs = 0;  // when the last queued block finishes, in microseconds
    std::vector<PlayedBlock> played;
    size_t playedBytes = 0;  // samples held in `played`
    PlayedTotals playedTotals;
    std::vector<std::string> audioDevices{
        "Sa\xed"
        "da headless"};
    int failOpen = 0;
    bool loop = false;
    std::vector<uint8_t> loopData;
};

void initWallClock(State& s);

// Wake-ups may be posted from other threads (a speech daemon's notifications).
struct WakeUp {
    std::mutex lock;
    std::condition_variable posted;
    bool pending = false;
};
WakeUp& wake() {
    static WakeUp w;
    return w;
}
// Reads and clears the flag under one lock, so several posts between two polls become a single
// event.
bool takeWakeUp() {
    std::lock_guard<std::mutex> g(wake().lock);
    bool was = wake().pending;
    wake().pending = false;
    return was;
}
// Waits in real time for a wake-up, at most `ms`; returns the milliseconds waited.
uint64_t waitRealWakeUp(uint64_t ms) {
    auto begin = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> g(wake().lock);
    // The condition is checked before sleeping, so a post made just before the wait is not lost.
    // The flag stays set here; the next poll takes it.
    wake().posted.wait_for(g, std::chrono::milliseconds(ms), [] { return wake().pending; });
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - begin);
    return static_cast<uint64_t>(waited.count());
}

State& st() {
    // The wall clock is set on the local object, because calling st() again during its own
    // initialisation is not allowed.
    static State s = [] {
        State fresh;
        initWallClock(fresh);
        return fresh;
    }();
    return s;
}

void initWallClock(State& s) {
    s.wallStart = std::tm{};
    s.wallStart.tm_year = 2026 - 1900;
    s.wallStart.tm_mon = 0;
    s.wallStart.tm_mday = 5;
    s.wallStart.tm_hour = 10;
    // A negative value leaves it to mktime to find out whether daylight saving time applies.
    s.wallStart.tm_isdst = -1;
    s.wallStartMs = 0;
}

// An event due exactly now no longer counts as ahead, so the program can become idle at the moment
// a sound ends.
bool busyAhead(const State& s) {
    return std::any_of(s.scheduled.begin(), s.scheduled.end(),
                       [&](const Scheduled& x) { return x.busy && x.at > s.now; });
}

// Moves every scheduled event that is due into the queue, in time order.
void fireDue(State& s) {
    std::stable_sort(s.scheduled.begin(), s.scheduled.end(),
                     [](const Scheduled& a, const Scheduled& b) {
                         return a.at != b.at ? a.at < b.at : a.order < b.order;
                     });
    size_t n = 0;
    while (n < s.scheduled.size() && s.scheduled[n].at <= s.now)
        s.queue.push_back(s.scheduled[n++].event);
    s.scheduled.erase(s.scheduled.begin(), s.scheduled.begin() + static_cast<long>(n));
}

// The caller makes sure an entry is left. A screen request leaves lastKeyAt alone, so a key's
// delay is measured from the key before it, whatever snapshots lie between.
void deliverEntry(State& s) {
    const ScriptEntry& e = s.script[s.next++];
    if (e.kind == ScriptEntry::Kind::screen) {
        Event ev;
        ev.type = EventType::screenRequest;
        s.queue.push_back(ev);
        return;
    }
    for (const Event& ev : eventsForEntry(e)) s.queue.push_back(ev);
    s.lastKeyAt = s.now;
}

// When the next timed script entry is due, if the next entry is timed.
// Screen snapshots waiting for an idle moment do not hold back a timed key
// after them: when the key is due, the snapshots are taken first.
size_t nextKeyEntry(const State& s) {
    size_t i = s.next;
    while (i < s.script.size() && s.script[i].kind == ScriptEntry::Kind::screen) ++i;
    return i;
}

// With the last key at 1000 and a delay of 250 the answer is 1250. A negative delay means the key
// waits for idleness; the result is then false and `at` is not written.
bool timedEntryAt(const State& s, uint64_t& at) {
    size_t i = nextKeyEntry(s);
    if (i >= s.script.size() || s.script[i].delayMs < 0) return false;
    at = s.lastKeyAt + static_cast<uint64_t>(s.script[i].delayMs);
    return true;
}

// Sleeping from 0 to 500 over two keys with delays of 100 delivers them at 100 and 200. Had the
// clock stayed at 500, the second would be due at 600 and arrive late.
void deliverTimedEntries(State& s) {
    uint64_t at;
    while (timedEntryAt(s, at) && at <= s.now) {
        uint64_t keep = s.now;
        s.now = at;  // the key arrived at its own time, even if the program slept past it
        while (s.script[s.next].kind == ScriptEntry::Kind::screen) deliverEntry(s);
        deliverEntry(s);
        s.now = keep;
    }
}

void sendClose(State& s) {
    Event ev;
    ev.type = EventType::closeRequest;
    s.queue.push_back(ev);
    s.closeSent = true;
}

bool popQueue(State& s, Event& out) {
    if (s.queue.empty()) return false;
    out = s.queue.front();
    s.queue.pop_front();
    return true;
}

// Due events enter the queue first, then timed keys, then a wake-up, all behind what was already
// waiting. One event is handed out for each call.
bool headlessPoll(Event& out) {
    State& s = st();
    fireDue(s);
    deliverTimedEntries(s);
    if (takeWakeUp()) {
        Event ev;
        ev.type = EventType::wakeUp;
        s.queue.push_back(ev);
    }
    return popQueue(s, out);
}

// Returns an event, or moves virtual time on until one turns up or the deadline passes. Each turn
// polls, then offers an idle program its next untimed entry, then a close request once the script
// is over, and jumps the clock when none of these applies.
bool headlessWait(Event& out, int timeoutMs) {
    State& s = st();
    // A negative timeout means no deadline; the largest value also serves below as the sign that
    // nothing lies ahead.
    uint64_t deadline = timeoutMs < 0 ? UINT64_MAX : s.now + static_cast<uint64_t>(timeoutMs);
    for (;;) {
        if (headlessPoll(out)) return true;
        bool idle = !busyAhead(s) && !outsideSoundBusy();
        // Looks at the very next entry, so a snapshot waits for its own idle moment. As this comes
        // before the deadline test, even a timeout of 0 can hand out an untimed key.
        if (idle && s.next < s.script.size() && s.script[s.next].delayMs < 0) {
            deliverEntry(s);
            continue;
        }
        bool scriptOver = s.next >= s.script.size();
        if (idle && scriptOver && !s.closeSent) {
            sendClose(s);
            continue;
        }
        // Nothing to hand out now: jump to the next thing that happens.
        uint64_t next = deadline;
        for (const Scheduled& x : s.scheduled) next = std::min(next, x.at);
        uint64_t at;
        if (timedEntryAt(s, at)) next = std::min(next, at);
        // Covers a program kept busy by sound after sound: with the last key at 5000 it is asked
        // to close at 65000.
        if (scriptOver && !s.closeSent) next = std::min(next, s.lastKeyAt + closeAfterLastKeyMs);
        if (outsideSoundBusy()) {
            // Sound outside the program plays in real time: the clock follows it.
            s.now += std::max<uint64_t>(
                1, waitRealWakeUp(next > s.now ? std::min<uint64_t>(next - s.now, 50) : 0));
            if (headlessPoll(out)) return true;
            if (s.now >= deadline) return false;
            continue;
        }
        if (next == UINT64_MAX) {
            // A wait with nothing left to come: the program would hang, so close it.
            sendClose(s);
            continue;
        }
        // The clock must not run backwards if the next thing is already overdue.
        s.now = std::max(s.now, next);
        if (scriptOver && !s.closeSent && s.now >= s.lastKeyAt + closeAfterLastKeyMs) sendClose(s);
        if (headlessPoll(out)) return true;
        // Tested after the poll, so an event due exactly at the deadline is still handed out.
        if (s.now >= deadline) return false;
    }
}

// Touches only the locked wake-up record, so it can be called from another thread. The lock is
// released before notifying, so that the woken thread does not have to wait for it.
void headlessPostWakeUp() {
    {
        std::lock_guard<std::mutex> g(wake().lock);
        wake().pending = true;
    }
    wake().posted.notify_all();
}

// The clock moves by the full time whether or not the thread really sleeps. What falls due
// meanwhile is queued for the next poll or wait.
void headlessSleep(uint32_t ms) {
    State& s = st();
    if (outsideSoundBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    s.now += ms;
    fireDue(s);
    deliverTimedEntries(s);
    uint64_t close = s.lastKeyAt + closeAfterLastKeyMs;
    if (s.next >= s.script.size() && !s.closeSent && s.now >= close) sendClose(s);
}

uint64_t headlessNow() {
    return st().now;
}

void headlessDateTime(Date& date, TimeOfDay& time) {
    State& s = st();
    // Works on a copy, because mktime rewrites the fields. From 10:00:00, 61500 ms make the
    // seconds 61, normalised to 10:01:01 with 500 ms left over.
    std::tm t = s.wallStart;
    uint64_t ms = s.now + static_cast<uint64_t>(s.wallStartMs);
    t.tm_sec += static_cast<int>(ms / 1000);
    std::mktime(&t);  // normalises the fields and sets the weekday
    date = {static_cast<uint16_t>(t.tm_year + 1900), static_cast<uint16_t>(t.tm_mon + 1),
            static_cast<uint16_t>(t.tm_mday), static_cast<uint16_t>(t.tm_wday)};
    time = {static_cast<uint16_t>(t.tm_hour), static_cast<uint16_t>(t.tm_min),
            static_cast<uint16_t>(t.tm_sec), static_cast<uint16_t>(ms % 1000)};
}

void headlessWorkArea(int& w, int& h) {
    w = st().workWidth;
    h = st().workHeight;
}

// The first paint is queued ahead of the focus event, so the program receives them in that order.
bool headlessOpenWindow(const WindowRequest& request) {
    State& s = st();
    s.window = true;
    s.windowRequest = request;
    s.title = request.title;
    Event paint;
    paint.type = EventType::paint;
    paint.w = request.width;
    paint.h = request.height;
    s.queue.push_back(paint);
    if (s.focus) {
        Event focus;
        focus.type = EventType::focusGained;
        s.queue.push_back(focus);
    }
    return true;
}

void headlessCloseWindow() {
    State& s = st();
    // The title and the request stay readable after closing.
    s.window = false;
    s.caret = {};
}

void headlessSetTitle(const std::string& title) {
    st().title = title;
}

// Fixed metrics so that layouts are reproducible: 10 x 20 pixels a cell unless asked otherwise.
FontHandle headlessOpenFont(const FontRequest& request, FontMetrics& m) {
    State& s = st();
    // A height of 30 without a width gives cells 15 wide with an ascent of 24.
    m.cellHeight = request.height > 0 ? request.height : 20;
    m.cellWidth = request.width > 0 ? request.width : m.cellHeight / 2;
    m.ascent = m.cellHeight * 4 / 5;
    m.overhang = 0;
    // Handles count up from 1 and are not given out again after a font is closed, until reset
    // starts over.
    FontHandle h = s.nextFont++;
    s.fonts[h] = request;
    return h;
}

void headlessCloseFont(FontHandle font) {
    st().fonts.erase(font);
}

template <typename T>
void keepBounded(std::vector<T>& log) {
    // Drops the older half at once, so the cost of moving the rest is paid rarely: 8193 entries
    // shrink to 4097.
    if (log.size() > drawLogLimit)
        log.erase(log.begin(), log.begin() + static_cast<long>(log.size() / 2));
}

void headlessDrawText(FontHandle font, int x, int y, const uint8_t* text, int count, Rgb fg,
                      Rgb bg) {
    State& s = st();
    s.text.push_back({font, x, y,
                      std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(count)),
                      fg, bg});
    keepBounded(s.text);
}

void headlessFillRect(int x, int y, int w, int h, Rgb colour) {
    State& s = st();
    s.rects.push_back({x, y, w, h, colour});
    keepBounded(s.rects);
}

// Records nothing and moves nothing: logged drawing keeps the positions it was drawn at.
void headlessScrollUp(int, int, int, int, int) {}

void headlessInvalidate() {
    State& s = st();
    if (!s.window) return;
    Event paint;
    paint.type = EventType::paint;
    paint.w = s.windowRequest.width;
    paint.h = s.windowRequest.height;
    s.queue.push_back(paint);
}

void headlessPresent() {
    ++st().presents;
}

void headlessSetCaret(bool visible, int x, int y, int w, int h) {
    st().caret = {visible, x, y, w, h};
}

bool headlessHasFocus() {
    return st().window && st().focus;
}

bool headlessSetClipboard(const std::string& text) {
    st().clipboard = text;
    st().hasClipboard = true;
    return true;
}

bool headlessGetClipboard(std::string& text) {
    // A separate flag tells an empty text that was set from a clipboard never filled; in the
    // second case `text` is left alone.
    if (!st().hasClipboard) return false;
    text = st().clipboard;
    return true;
}

void headlessMessageBox(const std::string& title, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

std::vector<std::string> headlessAudioDevices() {
    return st().audioDevices;
}

int headlessAudioOpen(const AudioFormat& format, const std::string&) {
    State& s = st();
    // The code stays in force for every later open until it is set to 0.
    if (s.failOpen) return s.failOpen;
    s.audioOpen = true;
    s.audioFormat = format;
    return 0;
}

void headlessAudioClose() {
    st().audioOpen = false;
}

// Drops the oldest blocks until the samples kept fit the budget; the newest stays.
void keepPlayedLogBounded(State& s) {
    size_t drop = 0;
    // Counts first and erases once afterwards. Stopping one short of the end spares the newest
    // block, even if it exceeds the budget by itself.
    while (s.playedBytes > playedLogBytes && drop + 1 < s.played.size())
        s.playedBytes -= s.played[drop++].data.size();
    s.played.erase(s.played.begin(), s.played.begin() + static_cast<long>(drop));
}

// A block plays for the time its samples last, after the blocks queued before it.
bool headlessAudioQueue(const uint8_t* data, size_t bytes, uint32_t blockId) {
    State& s = st();
    if (!s.audioOpen) return false;
    const AudioFormat& f = s.audioFormat;
    // At 8000 samples a second, one channel and 16 bits this is 16000 bytes, so a block of 4000
    // bytes lasts 250 ms. A format that gives 0 yields no duration instead of a division by zero.
    uint64_t bytesPerSecond = static_cast<uint64_t>(f.rate) * f.channels * (f.bits / 8);
    uint64_t durationUs = bytesPerSecond ? bytes * 1000000ull / bytesPerSecond : 0;
    // A block follows the one before it without a gap, or starts now if the sink has fallen
    // silent.
    uint64_t startUs = std::max(s.audioEndUs, s.now * 1000);
    s.audioEndUs = startUs + durationUs;
    // The start is rounded down and the end up: an end at 250300 microseconds becomes 251, so the
    // finish is not reported early.
    s.played.push_back({f, std::vector<uint8_t>(data, data + bytes), startUs / 1000,
                        (s.audioEndUs + 999) / 1000, blockId, false});
    s.playedBytes += bytes;
    ++s.playedTotals.blocks;
    s.playedTotals.bytes += bytes;
    keepPlayedLogBounded(s);
    Event done;
    done.type = EventType::audioDone;
    done.b = blockId;
    // Marked busy, so keys without a delay are held back until the block has played out.
    s.scheduled.push_back({(s.audioEndUs + 999) / 1000, s.scheduleOrder++, done, true});
    return true;
}

// Completions still to come are moved to the queue, so each block cut off is still reported to the
// program. Other scheduled events keep their times.
void headlessAudioReset() {
    State& s = st();
    std::vector<Scheduled> keep;
    for (const Scheduled& x : s.scheduled) {
        if (x.event.type != EventType::audioDone) {
            keep.push_back(x);
            continue;
        }
        s.queue.push_back(x.event);  // reported finished at once
    }
    for (auto& b : s.played)
        if (b.endMs > s.now) b.cut = true;
    s.scheduled = std::move(keep);
    // Without this the next block would wait for the end of sound that has been dropped.
    s.audioEndUs = s.now * 1000;
}

bool headlessLoopStart(const uint8_t* samples, size_t bytes, const AudioFormat&) {
    st().loop = true;
    st().loopData.assign(samples, samples + bytes);
    return true;
}

void headlessLoopStop() {
    st().loop = false;
    st().loopData.clear();
}

// C++ requires these initialisers to follow the order in which Backend declares its members, so a
// new entry goes where its member stands.
const Backend table = {
    .name = "headless",
    .pollEvent = headlessPoll,
    .waitEvent = headlessWait,
    .postWakeUp = headlessPostWakeUp,
    .sleepMs = headlessSleep,
    .nowMs = headlessNow,
    .localDateTime = headlessDateTime,
    .workArea = headlessWorkArea,
    .openWindow = headlessOpenWindow,
    .closeWindow = headlessCloseWindow,
    .setTitle = headlessSetTitle,
    .openFont = headlessOpenFont,
    .closeFont = headlessCloseFont,
    .drawText = headlessDrawText,
    .fillRect = headlessFillRect,
    .scrollUp = headlessScrollUp,
    .invalidate = headlessInvalidate,
    .present = headlessPresent,
    .setCaret = headlessSetCaret,
    .hasFocus = headlessHasFocus,
    .setClipboard = headlessSetClipboard,
    .getClipboard = headlessGetClipboard,
    .messageBox = headlessMessageBox,
    .audioDevices = headlessAudioDevices,
    .audioOpen = headlessAudioOpen,
    .audioClose = headlessAudioClose,
    .audioQueue = headlessAudioQueue,
    .audioReset = headlessAudioReset,
    .loopStart = headlessLoopStart,
    .loopStop = headlessLoopStop,
};

}  // namespace

void reset() {
    // The wake-up flag lies outside State and would otherwise survive as a stray event in the next
    // run.
    takeWakeUp();
    st() = State{};
    // A fresh State has an empty calendar date, so the starting time must be set again.
    initWallClock(st());
}

void setScript(std::vector<ScriptEntry> entries) {
    State& s = st();
    s.script = std::move(entries);
    s.next = 0;
    // Delays count from the moment the script is set, and clearing the flag below lets a second
    // script end with its own close request.
    s.lastKeyAt = s.now;
    s.closeSent = false;
}

bool scriptDone() {
    return st().next >= st().script.size();
}

void injectEvent(const Event& event) {
    st().queue.push_back(event);
}

void scheduleEvent(uint64_t atMs, const Event& event, bool busy) {
    State& s = st();
    // Shares its counter with the audio completions, so ties between the two also keep their
    // order. A time already past is delivered at the next poll.
    s.scheduled.push_back({atMs, s.scheduleOrder++, event, busy});
}

void setWallClock(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    State& s = st();
    s.wallStart = std::tm{};
    s.wallStart.tm_year = year - 1900;
    s.wallStart.tm_mon = month - 1;
    s.wallStart.tm_mday = day;
    s.wallStart.tm_hour = hour;
    s.wallStart.tm_min = minute;
    s.wallStart.tm_sec = second;
    s.wallStart.tm_isdst = -1;
    s.wallStartMs = millisecond;
}

const std::vector<DrawnText>& drawnText() {
    return st().text;
}
const std::vector<FilledRect>& filledRects() {
    return st().rects;
}
void clearDrawLog() {
    st().text.clear();
    st().rects.clear();
}
CaretState caret() {
    return st().caret;
}
bool windowOpen() {
    return st().window;
}
WindowRequest lastWindowRequest() {
    return st().windowRequest;
}
std::string windowTitle() {
    return st().title;
}
FontRequest fontRequest(FontHandle font) {
    auto it = st().fonts.find(font);
    // A closed or unknown handle gives a default request.
    return it == st().fonts.end() ? FontRequest{} : it->second;
}
int presentCount() {
    return st().presents;
}
void setWorkArea(int width, int height) {
    st().workWidth = width;
    st().workHeight = height;
}
void setFocus(bool focus) {
    // Changes what is reported but queues no focus event; a window opened later reads it.
    st().focus = focus;
}
const std::vector<PlayedBlock>& playedBlocks() {
    return st().played;
}
PlayedTotals playedTotals() {
    return st().playedTotals;
}
void clearPlayedBlocks() {
    st().played.clear();
    // The byte count must go to zero with the log, as trimming relies on it matching the blocks
    // held.
    st().playedBytes = 0;
    st().playedTotals = {};
}
bool audioDeviceOpen() {
    return st().audioOpen;
}
AudioFormat audioFormat() {
    return st().audioFormat;
}
bool loopPlaying() {
    return st().loop;
}
std::vector<uint8_t> loopSamples() {
    return st().loopData;
}
void setAudioDevices(std::vector<std::string> names) {
    st().audioDevices = std::move(names);
}
void failAudioOpen(int code) {
    st().failOpen = code;
}

}  // namespace platform::headless

namespace platform {

const Backend* headlessBackend() {
    return &headless::table;
}

}  // namespace platform
