// The rules behind every decision about the install folder, and the two separator forms
// that the install worker moves the folder through.
#pragma once

#include "engine/install_state.h"

// The install is refused when the folder's drive has less free space than this, in MiB.
inline constexpr float kRequiredFreeSpaceMiB = 22.0f;

// Resolves a "{VARIABLE}\rest" placeholder and makes the folder absolute, in place. False,
// and the folder left as it was, when the result would not fit 259 characters.
bool ResolveInstallDir(char (&dir)[kPathBufferSize]);
// The same on installState.installDir.
bool ResolveDefaultInstallDir();

// Takes over the InstallLocation of an earlier install of this edition; false when none.
bool ReadPreviousInstallLocation();

// Creates every folder that path names before a separator, each protected as Program Files is
// (see platform::MakeProtectedDirectory); never the last component.
bool EnsureParentDirectories(const char* path);

// Free space of the path's drive in MiB; 0.0 when it cannot be read.
float GetFreeSpaceMiB(const char* path);
float FreeBytesToMiB(unsigned long long freeBytes);

// True when a character after the drive prefix is one a folder name may not hold.
bool HasIllegalPathChars(const char* folder);

// True for an absolute folder below a drive root ("D:\Games"): no UNC or relative form, no
// component that ends in a space or a period (Windows drops those, so "D:\.. " would name
// the drive's root; "." and ".." are refused with them), and short enough that every file of
// the client fits below it in 259 characters. The cleanup list is only ever run inside such a folder.
bool IsInstallableFolder(const char* folder);

// installDir := slash form with one trailing "/"; copy := installDir with every separator "\".
// False when the trailing "/" does not fit (the folder is then left without it).
bool ToSlashForm(char (&dir)[kPathBufferSize], char (&copy)[kPathBufferSize]);
bool ToSlashForm(char (&copy)[kPathBufferSize]);
// installDir := every "/" made "\", one trailing "\" removed.
void ToBackslashForm(char (&dir)[kPathBufferSize]);
void ToBackslashForm();
