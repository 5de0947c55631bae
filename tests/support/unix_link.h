// Links made the way a user's own program could make them: a Unix symbolic link in the prefix,
// which Wine shows as a folder link (FILE_ATTRIBUTE_REPARSE_POINT), as a junction is on Windows.
// Wine starts Unix programs through CreateProcess, so a test makes one at the moment it needs it.
#pragma once

#include <string>
#include <vector>

// The Unix path of a Windows path in the prefix; empty when Wine has none for it.
std::string UnixPath(const std::string& windowsPath);
// Starts a Unix program ("/bin/ln", arguments...); false when it did not start.
bool StartUnixProgram(const std::vector<std::string>& argv);
// Makes link (a Windows path, where nothing stands) a link to the folder target (a Windows path),
// and waits until it is there; false when it did not come within 30 s.
bool MakeUnixLink(const std::string& link, const std::string& target);
// Removes the link itself, which Wine's RemoveDirectory and DeleteFile cannot, and waits until it
// is gone.
bool RemoveUnixLink(const std::string& link);

// A link made for a test and removed at the end whatever happened.
class PlantedLink {
public:
    PlantedLink(const std::string& link, const std::string& target) : link_(link), made_(MakeUnixLink(link, target)) {}
    ~PlantedLink()
    {
        if (made_) RemoveUnixLink(link_);
    }
    PlantedLink(const PlantedLink&) = delete;
    PlantedLink& operator=(const PlantedLink&) = delete;
    bool Made() const { return made_; }

private:
    std::string link_;
    bool made_;
};
