/*
 * Walks ANSI text one character at a time, using the system code page's lead bytes, so separator
 * searches and replacements only ever test whole characters. Every walk goes forward from the
 * start, because a trailing byte cannot be told from a lead byte when stepping backwards.
 */
#include "platform/path_chars.h"

#include <windows.h>

#include <cstring>

namespace platform {

const char* NextChar(const char* text)
{
    if (*text == '\0') return text;
    // A lead byte just before the NUL counts alone, so the walk never steps over the terminator.
    if (IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(*text)) && text[1] != '\0') return text + 2;
    return text + 1;
}

std::size_t FindSeparator(const char* text, std::size_t from, const char* separators)
{
    for (const char* at = text + from; *at != '\0'; at = NextChar(at))
        if (std::strchr(separators, *at)) return static_cast<std::size_t>(at - text);
    return kNoSeparator;
}

std::size_t LastSeparator(const char* text, const char* separators)
{
    std::size_t last = kNoSeparator;
    // Keeps the last of the forward hits, since stepping backwards could land inside a two-byte
    // character.
    for (std::size_t at = FindSeparator(text, 0, separators); at != kNoSeparator; at = FindSeparator(text, at + 1, separators))
        last = at;
    return last;
}

bool EndsWithSeparator(const char* text, const char* separators)
{
    const char* last = nullptr;
    for (const char* at = text; *at != '\0'; at = NextChar(at)) last = at;
    // Requiring a one-byte last character keeps a two-byte character ending in 0x5C from counting.
    // Empty text has no last character, so it gives false.
    return last && NextChar(last) == last + 1 && std::strchr(separators, *last);
}

void ReplaceSeparators(char* text, char from, char to)
{
    // from alone, as a separator set of one character.
    const char separator[2] = {from, '\0'};
    for (std::size_t at = FindSeparator(text, 0, separator); at != kNoSeparator; at = FindSeparator(text, at + 1, separator))
        text[at] = to;
}

void ReplaceSeparators(std::string& text, char from, char to) { ReplaceSeparators(text.data(), from, to); }

} // namespace platform
