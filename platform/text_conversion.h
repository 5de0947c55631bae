// Conversions between the system ANSI code page and UTF-16.
#pragma once

#include <cstdint>

namespace platform {

// Converts NUL-terminated ANSI text into out (capacity code units, terminator included).
// False, with out zero-filled and the last-error code set, when it does not fit.
bool AnsiToWide(const char* text, wchar_t* out, int capacity);
// The reverse, into capacity bytes; characters the code page lacks become its default character.
bool WideToAnsi(const wchar_t* text, char* out, int capacity);

// The calling thread's last-error code, as the signed number the program logs.
std::int32_t LastErrorCode();

} // namespace platform
