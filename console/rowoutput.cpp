/*
 * Passes the console's row announcements on to at most four registered outputs. Each slot holds
 * the output registered and the one calls really go to, which is the null output until connecting
 * succeeds and again after disconnecting. Sending, polling and settling can therefore call every
 * slot without asking whether it is connected. Outputs are registered first, then connected
 * together.
 */
#include "console/rowoutput.h"

namespace console {

namespace {

bool nullConnect() {
    return false;
}
void nullShowRow(const uint8_t*, int, int, int) {}
void nullPoll() {}
void nullSettle(bool) {}
void nullDisconnect() {}

struct Slot {
    const RowOutput* registered = nullptr;
    const RowOutput* live = &nullRowOutput;  // the registered output once it connected
};

struct State {
    Slot slots[maxRowOutputs];
    int count = 0;
};

// Built on first use, so an output may register even while other files' globals are still being
// initialised.
State& st() {
    static State s;
    return s;
}

}  // namespace

const RowOutput nullRowOutput = {"none",   false,      nullConnect,   nullShowRow,
                                 nullPoll, nullSettle, nullDisconnect};

void addRowOutput(const RowOutput* output) {
    State& s = st();
    for (int i = 0; i < s.count; ++i)
        if (s.slots[i].registered == output) return;
    if (s.count < maxRowOutputs) s.slots[s.count++].registered = output;
}

void connectRowOutputs() {
    State& s = st();
    for (int i = 0; i < s.count; ++i)
        s.slots[i].live = s.slots[i].registered->connect() ? s.slots[i].registered : &nullRowOutput;
}

bool rowOutputsActive() {
    const State& s = st();
    // Compared by address: whatever is not the null output has connected.
    for (int i = 0; i < s.count; ++i)
        if (s.slots[i].live != &nullRowOutput) return true;
    return false;
}

bool rowCaptionFollows() {
    const State& s = st();
    for (int i = 0; i < s.count; ++i)
        if (s.slots[i].live->captionFollows) return true;
    return false;
}

void sendRowToOutputs(const uint8_t* row80, int row, int cursorColumn, int cursorRow) {
    State& s = st();
    for (int i = 0; i < s.count; ++i) s.slots[i].live->showRow(row80, row, cursorColumn, cursorRow);
}

void pollRowOutputs() {
    State& s = st();
    for (int i = 0; i < s.count; ++i) s.slots[i].live->poll();
}

void settleRowOutputs(bool rowsMoveUp) {
    State& s = st();
    for (int i = 0; i < s.count; ++i) s.slots[i].live->settle(rowsMoveUp);
}

void disconnectRowOutputs() {
    State& s = st();
    for (int i = 0; i < s.count; ++i) {
        const RowOutput* live = s.slots[i].live;
        // The slot is switched off before disconnect runs, so a call coming back in from there
        // reaches the null output, and disconnecting twice does no harm.
        s.slots[i].live = &nullRowOutput;
        live->disconnect();
    }
}

void resetRowOutputs() {
    // Has to come first, since the next line drops the pointers needed to disconnect.
    disconnectRowOutputs();
    st() = State{};
}

}  // namespace console
