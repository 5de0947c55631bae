/*
 * Makes and removes Unix symbolic links inside a Wine prefix from a Windows test program. UnixPath
 * asks Wine's kernel32 export wine_get_unix_file_name for the host path of a Windows path.
 * StartUnixProgram builds a quoted wide command line and starts the program through CreateProcessW
 * without waiting for it. MakeUnixLink and RemoveUnixLink check the path's current state first,
 * then start /bin/ln or /bin/rm. They then poll the path's attributes through WaitUntil until the
 * reparse-point flag appears or the path is gone.
 */
#include "tests/support/unix_link.h"

#include <windows.h>

namespace {

// The first call counts the characters including the terminator, because the length is given as
// -1. For "ln", n is 3, so the buffer holds 3 and is cut to 2. When n is 0 on failure, the
// one-character buffer becomes an empty string.
std::wstring Utf8ToWide(const std::string& text)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
    wide.resize(wide.size() - 1);
    return wide;
}

} // namespace

std::string UnixPath(const std::string& windowsPath)
{
    using Convert = char*(CDECL*)(const wchar_t*);
    // Outside Wine the export does not exist, so GetProcAddress gives null and UnixPath returns an
    // empty string.
    auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!convert) return {};
    wchar_t wide[MAX_PATH * 2];
    // The input is read in the ANSI code page, not UTF-8. A path too long for the buffer makes the
    // conversion return 0, and the result is empty.
    if (!MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH * 2)) return {};
    char* unix = convert(wide);
    if (!unix) return {};
    std::string path = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return path;
}

bool StartUnixProgram(const std::vector<std::string>& argv)
{
    std::wstring line;
    // Each argument is wrapped in double quotes and separated by a space. For example
    // {"/bin/ln","-sn","a","b"} becomes "/bin/ln" "-sn" "a" "b".
    for (const std::string& argument : argv) line += (line.empty() ? L"\"" : L" \"") + Utf8ToWide(argument) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    // CreateProcessW may write into the command-line buffer, which is why a mutable wstring buffer
    // is passed.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    // Both handles are closed at once, so nothing here waits for the program to end.
    if (info.hThread) CloseHandle(info.hThread);
    if (info.hProcess) CloseHandle(info.hProcess);
    return true;
}

namespace {

// Wine: a Unix program gives no process handle to wait on, so its effect is waited for instead.
bool WaitUntil(bool (*done)(const std::string&), const std::string& path)
{
    // 3000 tries with a 10 ms sleep between them give the roughly 30 s limit.
    for (int i = 0; i < 3000; ++i) {
        if (done(path)) return true;
        Sleep(10);
    }
    return false;
}

bool IsLink(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so it is ruled out before the reparse-point bit
    // is tested.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool IsGone(const std::string& path) { return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES; }

} // namespace

bool MakeUnixLink(const std::string& link, const std::string& target)
{
    std::string unixLink = UnixPath(link);
    std::string unixTarget = UnixPath(target);
    // The && chain stops early. A path that is already a link is refused before ln runs, and no
    // wait happens when the start fails.
    return !unixLink.empty() && !unixTarget.empty() && !IsLink(link) &&
           StartUnixProgram({"/bin/ln", "-sn", unixTarget, unixLink}) && WaitUntil(IsLink, link);
}

bool RemoveUnixLink(const std::string& link)
{
    std::string unixLink = UnixPath(link);
    // Only a path that is currently a link is removed. rm -f on the link path deletes the link
    // itself, not the folder it points to.
    return !unixLink.empty() && IsLink(link) && StartUnixProgram({"/bin/rm", "-f", unixLink}) &&
           WaitUntil(IsGone, link);
}
