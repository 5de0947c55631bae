// The extraction and the install sequence timed inside the program, which carries the setup's
// own payload resources. One run per start, so that bench/run can flush the disk between runs:
//   bench_extract.exe extract FOLDER   the 107 files into FOLDER as the install puts them there:
//                                      staged, the cleanup list set aside, each file put in
//                                      place, the backup removed (the commit)
//   bench_extract.exe worker FOLDER    the whole install sequence (InstallWorker) into FOLDER
//   bench_extract.exe profile FOLDER   the extraction's parts, each over all 107 files, into a
//                                      fresh FOLDER: folder checks (which make the folders),
//                                      resource look-ups, creating the empty files, then opening
//                                      them again with the write
//   bench_extract.exe steps FOLDER     the install sequence's steps one by one, in its order,
//                                      each timed ("<step> <milliseconds>"), the pause left out
//   bench_extract.exe check FOLDER     the damaged-copy check of every carried resource, which
//                                      the setup makes before anything else (FOLDER unused)
// Prints "<mode> <milliseconds>" (profile: "<part> <milliseconds>" per part); the worker's time
// includes its fixed 1000 ms pause.
#include "engine/folder_rules.h"
#include "engine/install_state.h"
#include "engine/install_transaction.h"
#include "engine/install_worker.h"
#include "engine/payload_integrity.h"
#include "engine/path_text.h"
#include "engine/payload.h"
#include "engine/previous_install.h"
#include "engine/registration.h"
#include "engine/shortcuts.h"
#include "engine/uninstall_data.h"
#include "engine/usage_reports.h"
#include "platform/file_system.h"
#include "platform/program_file.h"
#include "platform/resource_file.h"
#include "platform/resources.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// <chrono> cannot be compiled into GBK (it spells the micro sign), so the counter is read directly.
double Milliseconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

template <class Step>
void ProfilePart(const char* part, const char* folder, Step step)
{
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    for (std::int32_t i = 0; i < PayloadCatalogue.count; ++i) {
        char path[kPathBufferSize];
        if (JoinPath(path, folder, PayloadCatalogue.slots[i])) step(i, path);
    }
    QueryPerformanceCounter(&end);
    std::printf("%s %.1f\n", part, Milliseconds(start, end));
}

void Profile(const char* folder)
{
    auto id = [](std::int32_t i) { return static_cast<std::uint16_t>(kFirstPayloadResourceId + i); };
    ProfilePart("folders", folder, [](std::int32_t, const char* path) { EnsureParentDirectories(path); });
    ProfilePart("resources", folder, [&](std::int32_t i, const char*) {
        platform::ResourceBytes bytes;
        platform::FindOwnResource(id(i), kPayloadResourceType, &bytes);
    });
    ProfilePart("create", folder, [](std::int32_t, const char* path) { platform::CreateFileExclusive(path); });
    platform::ResourceFileReader reader;
    ProfilePart("create+write", folder, [&](std::int32_t i, const char* path) {
        platform::ResourceBytes bytes;
        platform::FindOwnResource(id(i), kPayloadResourceType, &bytes);
        UniqueHandle file = platform::CreateFileExclusive(path);
        reader.WriteTo(bytes, file.Get());
    });
}

template <class Step>
void TimeStep(const char* name, Step step)
{
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    step();
    QueryPerformanceCounter(&end);
    std::printf("%s %.1f\n", name, Milliseconds(start, end));
}

// The order of InstallWorker, without its pause.
void Steps()
{
    char slash[kPathBufferSize] = {};
    char folder[kPathBufferSize] = {};
    char copy[kPathBufferSize] = {};
    if (!CopyPath(slash, installState.installDir) || !ToSlashForm(slash, copy) || !CopyPath(folder, copy)) return;
    ToBackslashForm(folder);
    const bool vendorKey = VendorKeyPresent();
    InstallTransaction tx(folder);
    UnwrittenFiles unwritten;
    TimeStep("begin", [&] {
        UnwrittenFile failed;
        tx.Begin(&failed);
    });
    TimeStep("staging", [&] { StagePayload(folder, tx, unwritten); });
    TimeStep("previous-shortcuts", [&] { RemovePreviousDesktopShortcuts(installState.installDir, tx); });
    TimeStep("previous-entry", [&] { RemovePreviousUninstallEntry(copy, tx); });
    TimeStep("cleanup", [&] { DeleteCleanupList(folder, tx); });
    TimeStep("placement", [&] { PlacePayload(folder, tx, unwritten); });
    TimeStep("uninstall-data", [&] { ReplaceUninstallData(folder, tx); });
    TimeStep("shortcuts", [&] {
        SetAsideShortcuts(true, tx);
        CreateDesktopShortcuts(folder);
        CreateStartMenuGroup(folder);
    });
    TimeStep("registry", [&] { RegisterClient(folder, tx); });
    TimeStep("commit", [&] { tx.Commit(); });
    TimeStep("install-report", [&] { SendInstallReport(slash, vendorKey); });
}

// The client's files as the install writes them: staged, then put in place and committed.
void Extract(const char* folder)
{
    InstallTransaction tx(folder);
    UnwrittenFiles unwritten;
    UnwrittenFile failed;
    if (tx.Begin(&failed) && StagePayload(folder, tx, unwritten) && DeleteCleanupList(folder, tx) &&
        PlacePayload(folder, tx, unwritten))
        tx.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    platform::OpenProgramFile(); // first thing, as setup.exe does
    if (argc != 3 || !IsInstallableFolder(argv[2])) {
        std::fprintf(stderr, "usage: bench_extract.exe extract|worker|profile|steps|check FOLDER\n");
        return 2;
    }
    LARGE_INTEGER start, end;
    if (std::strcmp(argv[1], "extract") == 0) {
        char folder[kPathBufferSize];
        char copy[kPathBufferSize];
        if (!CopyPath(folder, argv[2]) || !ToSlashForm(folder, copy)) return 2;
        ToBackslashForm(folder);
        QueryPerformanceCounter(&start);
        Extract(folder);
        QueryPerformanceCounter(&end);
    } else if (std::strcmp(argv[1], "worker") == 0) {
        if (!CopyPath(installState.installDir, argv[2])) return 2;
        installState.autoRun = false; // as in a silent run
        QueryPerformanceCounter(&start);
        InstallWorker(nullptr);
        QueryPerformanceCounter(&end);
    } else if (std::strcmp(argv[1], "check") == 0) {
        QueryPerformanceCounter(&start);
        bool intact = PayloadIsIntact();
        QueryPerformanceCounter(&end);
        if (!intact) {
            std::fprintf(stderr, "the payload does not match its digest table\n");
            return 3;
        }
    } else if (std::strcmp(argv[1], "steps") == 0) {
        if (!CopyPath(installState.installDir, argv[2])) return 2;
        installState.autoRun = false;
        Steps();
        return 0;
    } else if (std::strcmp(argv[1], "profile") == 0) {
        char folder[kPathBufferSize];
        char copy[kPathBufferSize];
        if (!CopyPath(folder, argv[2]) || !ToSlashForm(folder, copy)) return 2;
        Profile(folder);
        return 0;
    } else {
        return 2;
    }
    std::printf("%s %.1f\n", argv[1], Milliseconds(start, end));
    return 0;
}
