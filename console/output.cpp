/*
 * Collects text in one static buffer shared by all write statements and passes it to the screen in
 * blocks. The operators of WriteStatement append through put, and its destructor sends what is
 * left, so text appears at the latest when the statement ends.
 */
#include "console/output.h"

#include "console/keyboard.h"
#include "console/screen.h"

namespace console {

namespace {

uint8_t buffer[outputBufferSize];
size_t buffered = 0;

void flushBuffer() {
    if (buffered > 0) writeBytes(buffer, static_cast<uint16_t>(buffered));
    buffered = 0;
    keyPressed();  // lets the window breathe and collects keys while output runs
}

void put(std::string_view text) {
    for (char c : text) {
        buffer[buffered++] = static_cast<uint8_t>(c);
        // Flushing as soon as the last place is filled keeps the next index inside the buffer.
        if (buffered == outputBufferSize) flushBuffer();
    }
}

}  // namespace

WriteStatement::~WriteStatement() {
    flushBuffer();
}

WriteStatement& WriteStatement::operator<<(std::string_view text) {
    put(text);
    return *this;
}

WriteStatement& WriteStatement::operator<<(long long n) {
    put(std::to_string(n));
    return *this;
}

WriteStatement& endl(WriteStatement& statement) {
    return statement << "\r\n";
}

WriteStatement out() {
    return {};
}

void write(std::string_view text) {
    out() << text;
}

void writeLn(std::string_view text) {
    out() << text << endl;
}

std::string readLineText() {
    uint8_t line[128];
    int n = readLine(line, static_cast<int>(sizeof line));
    // The last two bytes are CR LF, so at most 126 characters come back.
    return std::string(reinterpret_cast<const char*>(line), static_cast<size_t>(n - 2));
}

}  // namespace console
