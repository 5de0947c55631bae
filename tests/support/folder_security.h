// What the DACL of a folder lets an ordinary user do, read back as any program would.
#pragma once

#include <string>

// The folder's DACL in SDDL form; empty when it cannot be read.
std::string FolderDacl(const std::string& path);
// True when the folder's DACL lets an ordinary user (Users, Authenticated Users, Everyone,
// Interactive) write, add, delete or change it or what is made in it, or when it has no DACL at
// all (everybody may do anything) or none can be read; *why then says which.
bool OrdinaryUsersMayWrite(const std::string& path, std::string* why);
