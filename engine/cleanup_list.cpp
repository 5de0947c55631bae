#include "engine/payload.h"

namespace {
// What earlier versions of the client left behind. Files below a folder that an earlier entry
// already removed are simply not found.
constexpr const char* kCleanupPaths[] = {
    "uninstall.dat",
    "uninst.exe",
    "unins.exe",
    "cleanout_old.exe",
    "mvhook.dll",
    "update.dat",
    "config/",
    "data/",
    "gamelogo/",
    "linkicons/",
    "tmp/",
    "log/",
    "tmp/update.tmp",
    "tmp/download.tmp",
    "tmp/patch.tmp",
    "log/install.log",
    "log/client.log",
    "log/route.log",
    "log/crash.log",
    "config/old_client.cfg",
    "readme_old.txt",
    "ad_banner.bmp",
    "news.txt",
    "uninstall.dat",
    "uninst.exe",
    "mvhook.dll",
    "server_old.lst",
    "splash_old.bmp",
    "notice.txt",
    "patch.lst",
};
static_assert(sizeof kCleanupPaths / sizeof kCleanupPaths[0] == kCleanupEntryCount);
} // namespace

constinit const CountedPathTable<kCleanupEntryCount> CleanupList = MakeCountedPathTable(kCleanupPaths);
