/*
 * Scratch folders and whole-file helpers. TestFolder picks a fixed path under the temporary folder
 * for its name. It empties that path before use and removes it recursively when destroyed. The
 * read, write and exists helpers work on any path.
 */
#include "tests/support/test_folder.h"

#include <shellapi.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// Removes the folder's contents depth-first, then the folder; failures along the way are ignored.
void RemoveAll(const std::string& path)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((path + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = data.cFileName;
            if (name == "." || name == "..") continue;
            std::string child = path + "\\" + name;
            // Clearing the attributes lets read-only files be deleted.
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            // Reparse points are not entered, so a junction is removed as a link and the folder it
            // points to is left alone. DeleteFileA fails on a directory link, and RemoveDirectoryA
            // then removes it.
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                RemoveAll(child);
            else if (!DeleteFileA(child.c_str()))
                RemoveDirectoryA(child.c_str());
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
    RemoveDirectoryA(path.c_str());
}

} // namespace

TestFolder::TestFolder(const std::string& name)
{
    char temp[MAX_PATH];
    // GetTempPathA ends the path with a backslash, so the name is appended directly.
    GetTempPathA(sizeof temp, temp);
    path_ = std::string(temp) + "movani-test-" + name;
    // A folder left by an earlier run of the same case is cleared first, so each case starts
    // empty.
    RemoveAll(path_);
    CreateDirectoryA(path_.c_str(), nullptr);
}

TestFolder::~TestFolder() { RemoveAll(path_); }

std::string ReadWholeFile(const std::string& path)
{
    // One read of the size the file has now, then whatever it grew by meanwhile: the checks read
    // every installed file and its payload original (tens of megabytes a case), and the waits
    // read small files every millisecond.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // A file that cannot be opened reads as empty, the same as an empty file.
    if (!in) return {};
    const std::streamoff size = in.tellg();
    in.seekg(0);
    // tellg gives -1 when it fails, which becomes a size of 0 here.
    std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // gcount trims the string when the file shrank after its size was taken.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // The stream is still good only when the full first read succeeded. Then the growth is
    // appended: a file of 100 bytes at open that reaches 120 yields the 100 bytes and then 20
    // more.
    if (in) {
        std::ostringstream rest;
        rest << in.rdbuf();
        bytes += rest.str();
    }
    return bytes;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Reports a failed open or a failed write.
    return static_cast<bool>(out);
}

bool FileExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    // False both for a missing path and for a directory.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = data.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    // Sorted by byte value, so upper case comes before lower case and the listing order of
    // FindFirstFileA does not matter.
    std::sort(names.begin(), names.end());
    return names;
}
