/*
 * Reads back, and plants, the state an install leaves, through Windows calls independent of the
 * setup. It uses UTF-16 registry calls in the setup's registry view for HKEY_LOCAL_MACHINE, the
 * shell-link COM object for shortcuts, shell folder lookups, and the Session Manager's
 * pending-rename value. ToWide and ToAnsi convert between the ANSI code page and UTF-16 at each
 * call, so callers pass and receive ANSI strings. ReadShortcut brackets its COM use with a
 * ComScope.
 */
#include "tests/support/installed_state.h"

#include "tests/support/setup_build.h"

#include <shlobj.h>

#include <cstring>
#include <cwchar>

namespace {

std::wstring ToWide(const std::string& text)
{
    // n counts the terminating NUL; the final resize drops it and would also cut at any earlier
    // NUL. A failed conversion gives 0 and an empty result.
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), n);
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

// Keys below HKEY_LOCAL_MACHINE are read and planted where the setup under test sees them.
REGSAM View(HKEY root) { return root == HKEY_LOCAL_MACHINE ? SetupUnderTest().registryView : 0; }

class ComScope {
public:
    // CoInitialize succeeds with S_OK or S_FALSE, and each needs a matching CoUninitialize. A
    // failure, such as a thread already in another apartment mode, must not be balanced.
    ComScope() : ok_(SUCCEEDED(CoInitialize(nullptr))) {}
    ~ComScope()
    {
        if (ok_) CoUninitialize();
    }

private:
    bool ok_;
};

} // namespace

std::string ToAnsi(const std::wstring& wide, UINT codePage)
{
    // Same two-pass pattern as ToWide; characters the code page lacks come out as its default
    // character.
    int n = WideCharToMultiByte(codePage, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, wide.c_str(), -1, text.data(), n, nullptr, nullptr);
    text.resize(strlen(text.c_str()));
    return text;
}

RegistryString ReadRegistryString(HKEY root, const std::string& keyPath, const std::string& valueName)
{
    RegistryString value;
    HKEY key;
    if (RegOpenKeyExW(root, ToWide(keyPath).c_str(), 0, KEY_READ | View(root), &key) != ERROR_SUCCESS) return value;
    // Two extra zero bytes beyond the 8192 offered to the registry guarantee a wide NUL after the
    // data even when a value fills the buffer without one. A value over 8192 bytes fails the query
    // and leaves found false.
    std::vector<BYTE> data(8192 + 2, 0);
    DWORD size = 8192;
    if (RegQueryValueExW(key, ToWide(valueName).c_str(), nullptr, &value.type, data.data(), &size) == ERROR_SUCCESS) {
        value.found = true;
        // sizeBytes includes any stored terminator: "abc" written with its NUL reports 8.
        value.sizeBytes = size;
        // wide stops at the first NUL, so of a REG_MULTI_SZ only the first string is kept.
        value.wide = reinterpret_cast<const wchar_t*>(data.data());
        value.text = ToAnsi(value.wide);
    }
    RegCloseKey(key);
    return value;
}

std::vector<std::string> RegistryValueNames(HKEY root, const std::string& keyPath)
{
    std::vector<std::string> names;
    HKEY key;
    if (RegOpenKeyExW(root, ToWide(keyPath).c_str(), 0, KEY_READ | View(root), &key) != ERROR_SUCCESS) return names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        // length is reset each pass because RegEnumValueW overwrites it. The loop ends at the
        // first failure: normally ERROR_NO_MORE_ITEMS, but also a name longer than 511 characters.
        DWORD length = 512;
        if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.push_back(ToAnsi(name));
    }
    RegCloseKey(key);
    return names;
}

bool RegistryKeyExists(HKEY root, const std::string& keyPath)
{
    HKEY key;
    if (RegOpenKeyExW(root, ToWide(keyPath).c_str(), 0, KEY_READ | View(root), &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

bool PlantRegistryString(HKEY root, const std::string& keyPath, const std::string& valueName, const std::string& data)
{
    HKEY key;
    if (RegCreateKeyExW(root, ToWide(keyPath).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | View(root), nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    bool ok = true;
    // An empty name would set the key's default value, so the write is skipped and only the key is
    // created.
    if (!valueName.empty()) {
        std::wstring wide = ToWide(data);
        // The size counts the terminating NUL: "abc" is stored as (3 + 1) * 2 = 8 bytes.
        ok = RegSetValueExW(key, ToWide(valueName).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                            static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return ok;
}

Shortcut ReadShortcut(const std::string& linkPath)
{
    Shortcut shortcut;
    // Declared before link, so link->Release runs while COM is still initialised and the scope
    // ends afterwards.
    ComScope com;
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return shortcut;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        if (SUCCEEDED(file->Load(ToWide(linkPath).c_str(), STGM_READ))) {
            shortcut.loaded = true;
            // The buffer is cleared before each getter so one that fails leaves an empty field
            // instead of the previous text. SLGP_RAWPATH returns the stored path without expanding
            // environment variables.
            wchar_t text[MAX_PATH * 2] = {};
            link->GetPath(text, MAX_PATH * 2, nullptr, SLGP_RAWPATH);
            shortcut.target = ToAnsi(text);
            text[0] = L'\0';
            link->GetWorkingDirectory(text, MAX_PATH * 2);
            shortcut.workingDirectory = ToAnsi(text);
            link->GetShowCmd(&shortcut.showCommand);
            text[0] = L'\0';
            link->GetArguments(text, MAX_PATH * 2);
            shortcut.arguments = ToAnsi(text);
            text[0] = L'\0';
            link->GetDescription(text, MAX_PATH * 2);
            shortcut.description = ToAnsi(text);
            text[0] = L'\0';
            int icon = 0;
            link->GetIconLocation(text, MAX_PATH * 2, &icon);
            shortcut.iconLocation = ToAnsi(text);
            link->GetHotkey(&shortcut.hotKey);
        }
        file->Release();
    }
    link->Release();
    return shortcut;
}

std::string SpecialFolder(int csidl)
{
    char path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    return path;
}

std::string QuickLaunchFolder()
{
    // If the APPDATA lookup fails, the result starts with "\Microsoft" instead of being empty.
    return SpecialFolder(CSIDL_APPDATA) + "\\Microsoft\\Internet Explorer\\Quick Launch";
}

bool MakeFolders(const std::string& path)
{
    int result = SHCreateDirectoryExA(nullptr, path.c_str(), nullptr);
    // ERROR_ALREADY_EXISTS counts as success, so calling this on an existing folder returns true.
    return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS;
}

namespace {

const char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const wchar_t kPendingRenames[] = L"PendingFileRenameOperations";

} // namespace

std::vector<std::string> PendingRemovalsAtReboot()
{
    std::vector<std::string> paths;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, &key) != ERROR_SUCCESS) return paths;
    DWORD type = 0, size = 0;
    std::wstring data;
    if (RegQueryValueExW(key, kPendingRenames, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_MULTI_SZ) {
        // The first query only sizes the data; the extra element keeps a NUL after it.
        data.resize(size / sizeof(wchar_t) + 1);
        RegQueryValueExW(key, kPendingRenames, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    }
    RegCloseKey(key);
    // Pairs of strings: a path, then where it goes (empty: removed).
    std::vector<std::wstring> strings;
    for (std::size_t at = 0; at < size / sizeof(wchar_t);) {
        std::wstring one = data.c_str() + at;
        strings.push_back(one);
        at += one.size() + 1;
    }
    for (std::size_t i = 0; i + 1 < strings.size(); i += 2) {
        // A non-empty second string is a rename, not a removal, and is skipped.
        if (!strings[i + 1].empty()) continue;
        std::wstring path = strings[i];
        // rfind from position 0 only matches the prefix at the very start.
        if (path.rfind(L"\\??\\", 0) == 0) path = path.substr(4);
        paths.push_back(ToAnsi(path));
    }
    return paths;
}

void ClearPendingRemovalsAtReboot()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    // Deletes the whole value, other programs' renames and removals included; without write access
    // to the key it does nothing.
    RegDeleteValueW(key, kPendingRenames);
    RegCloseKey(key);
}
