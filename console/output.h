// The text output stream: every line any module shows goes through here.
// Writes collect in a 128-byte buffer that is handed to writeBytes when full
// and at the end of each write statement; each hand-over then processes the
// pending window events, so keys are collected while long output runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace console {

constexpr size_t outputBufferSize = 128;

// One write statement: `out() << "Linha " << 3 << endl;` flushes at the end of
// the statement.
class WriteStatement {
  public:
    WriteStatement() = default;
    WriteStatement(const WriteStatement&) = delete;
    WriteStatement& operator=(const WriteStatement&) = delete;
    ~WriteStatement();

    WriteStatement& operator<<(std::string_view text);
    WriteStatement& operator<<(const char* text) { return *this << std::string_view(text); }
    WriteStatement& operator<<(const std::string& text) { return *this << std::string_view(text); }
    WriteStatement& operator<<(char c) { return *this << std::string_view(&c, 1); }
    WriteStatement& operator<<(long long n);
    WriteStatement& operator<<(int n) { return *this << static_cast<long long>(n); }
    WriteStatement& operator<<(unsigned n) { return *this << static_cast<long long>(n); }
    WriteStatement& operator<<(WriteStatement& (*manipulator)(WriteStatement&)) {
        return manipulator(*this);
    }
};

WriteStatement& endl(WriteStatement& statement);  // CR LF

WriteStatement out();
void write(std::string_view text);
void writeLn(std::string_view text = {});

// Line input of the standard text stream: the typed line without its CR LF.
std::string readLineText();

}  // namespace console
