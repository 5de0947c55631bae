/*
 * Converts NUL-terminated text between the ANSI code page and UTF-16 into caller buffers,
 * zero-filling the whole buffer when a conversion fails, and reads the thread's last-error code.
 */
#include "platform/text_conversion.h"

#include <windows.h>

#include <cstring>

namespace platform {

bool AnsiToWide(const char* text, wchar_t* out, int capacity)
{
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, out, capacity) != 0) return true;
    // The error is saved around the zero fill so the caller still reads the conversion's own
    // failure code.
    DWORD error = GetLastError();
    std::memset(out, 0, sizeof(wchar_t) * static_cast<std::size_t>(capacity)); // a part-converted text is never used
    SetLastError(error);
    return false;
}

bool WideToAnsi(const wchar_t* text, char* out, int capacity)
{
    if (WideCharToMultiByte(CP_ACP, 0, text, -1, out, capacity, nullptr, nullptr) != 0) return true;
    std::memset(out, 0, static_cast<std::size_t>(capacity));
    return false;
}

std::int32_t LastErrorCode() { return static_cast<std::int32_t>(GetLastError()); }

} // namespace platform
