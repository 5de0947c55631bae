// Paths walked by character in the program's ANSI code page. In GBK the second byte of a
// two-byte character may be 0x5C, the byte of "\" (運, 錦, 誠 and 115 more): a byte-by-byte
// search would split such a character and take half of it for a separator.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

inline constexpr std::size_t kNoSeparator = static_cast<std::size_t>(-1);
inline constexpr char kEitherSeparator[] = "\\/";

// The character after the one at text (one or two bytes), never past the terminating NUL.
const char* NextChar(const char* text);
// The offset of the first character at or after from (which starts a character) that is one of
// separators (ASCII characters); kNoSeparator when there is none.
std::size_t FindSeparator(const char* text, std::size_t from = 0, const char* separators = kEitherSeparator);
// The offset of the last such character; kNoSeparator when there is none.
std::size_t LastSeparator(const char* text, const char* separators = kEitherSeparator);
// True when the text's last character is one of separators.
bool EndsWithSeparator(const char* text, const char* separators = kEitherSeparator);
// Every character from (ASCII) made to, up to the terminating NUL.
void ReplaceSeparators(char* text, char from, char to);
void ReplaceSeparators(std::string& text, char from, char to);

} // namespace platform
