// A scratch folder below the prefix's temporary folder, removed with everything in it at the end.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class TestFolder {
public:
    explicit TestFolder(const std::string& name);
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "\\" + relative; }

private:
    std::string path_;
};

std::string ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// The names of what folder holds (not "." and ".."), sorted; none when it cannot be listed.
std::vector<std::string> FolderNames(const std::string& folder);
