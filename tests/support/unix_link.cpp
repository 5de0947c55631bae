#include "tests/support/unix_link.h"

#include <windows.h>

namespace {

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
    auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!convert) return {};
    wchar_t wide[MAX_PATH * 2];
    if (!MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH * 2)) return {};
    char* unix = convert(wide);
    if (!unix) return {};
    std::string path = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return path;
}

int RunUnixProgram(const std::vector<std::string>& argv)
{
    std::wstring line;
    for (const std::string& argument : argv) line += (line.empty() ? L"\"" : L" \"") + Utf8ToWide(argument) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return -1;
    CloseHandle(info.hThread);
    DWORD status = static_cast<DWORD>(-1);
    if (WaitForSingleObject(info.hProcess, 30000) == WAIT_OBJECT_0) GetExitCodeProcess(info.hProcess, &status);
    CloseHandle(info.hProcess);
    return static_cast<int>(status);
}

bool MakeUnixLink(const std::string& link, const std::string& target)
{
    std::string unixLink = UnixPath(link);
    std::string unixTarget = UnixPath(target);
    return !unixLink.empty() && !unixTarget.empty() && RunUnixProgram({"/bin/ln", "-sfn", unixTarget, unixLink}) == 0;
}

bool RemoveUnixLink(const std::string& link)
{
    std::string unixLink = UnixPath(link);
    return !unixLink.empty() && RunUnixProgram({"/bin/rm", "-f", unixLink}) == 0;
}
