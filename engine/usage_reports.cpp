/*
 * Sends usage reports by running collector programs through RunAndWait. The start, cancel and
 * quick-install reports write the carried collector resource to a new temporary file and run it
 * with an argument string from EditionConstants. The install report instead runs a program from
 * the install folder, picked from one of two tables by whether the vendor key existed before the
 * install. Every command line goes through BuildReportCommand, and a report whose command cannot
 * be built is skipped silently.
 */
#include "engine/usage_reports.h"

#include "engine/edition.h"
#include "engine/file_helpers.h"
#include "engine/path_text.h"
#include "platform/file_system.h"
#include "platform/registry.h"

#include <cstring>

namespace {

// Each array holds one entry, matching the CountedPathTable<1> built from it below.
constexpr const char* kWithoutVendorKey[] = {EditionConstants::installReportWithoutVendorKey};
constexpr const char* kWithVendorKey[] = {EditionConstants::installReportWithVendorKey};

// The carried collector is written to a fresh "Col….tmp" file in the temporary folder and run there.
void SendCarriedCollectorReport(const char* arguments)
{
    char folder[kPathBufferSize] = {};
    if (!platform::GetTempFolder(folder, sizeof folder)) return;
    char collector[kPathBufferSize] = {};
    // With a unique value of zero, GetTempFileNameA creates the file itself, so the name is
    // reserved before the resource is written into it. Either failure ends the report without a
    // trace.
    if (!platform::CreateTempFile(folder, "Col", collector)) return;
    WriteResourceToFile(kCollectorResourceId, kCollectorResourceType, collector);
    char command[kPathSlotSize];
    if (BuildReportCommand(command, collector, arguments)) RunAndWait(command);
}

} // namespace

const CountedPathTable<1> InstallReportsWithoutVendorKey = MakeCountedPathTable(kWithoutVendorKey);
const CountedPathTable<1> InstallReportsWithVendorKey = MakeCountedPathTable(kWithVendorKey);

bool BuildReportCommand(char (&out)[kPathSlotSize], const char* program, const char* arguments)
{
    std::size_t lp = std::strlen(program), la = std::strlen(arguments);
    // The result needs lp + la + 3 characters plus a terminator. For example, a 10-character
    // program and 5 characters of arguments need 18 characters and a terminating zero.
    if (lp + la + 3 >= kPathSlotSize) return false; // two quotes and a space
    // Built in a zero-filled local, so the byte after the arguments is already the terminator, and
    // out is left untouched when the line does not fit.
    char command[kPathSlotSize] = {};
    command[0] = '"';
    std::memcpy(command + 1, program, lp);
    command[lp + 1] = '"';
    command[lp + 2] = ' ';
    std::memcpy(command + lp + 3, arguments, la);
    std::memcpy(out, command, sizeof command);
    return true;
}

void SendStartReport() { SendCarriedCollectorReport(EditionConstants::startReportArgs); }
void SendCancelReport() { SendCarriedCollectorReport(EditionConstants::cancelReportArgs); }
void SendQuickInstallReport() { SendCarriedCollectorReport(EditionConstants::quickInstallReportArgs); }

bool VendorKeyPresent()
{
    // True only when the key opens for reading, so a key that exists but cannot be read counts as
    // absent.
    return static_cast<bool>(platform::OpenKeyForRead(HKEY_LOCAL_MACHINE, EditionConstants::vendorKeyPath));
}

void SendInstallReport(const char* folder, bool vendorKey)
{
    const CountedPathTable<1>& table = vendorKey ? InstallReportsWithVendorKey : InstallReportsWithoutVendorKey;
    for (std::int32_t i = 0; i < table.count; ++i) {
        const char* entry = table.slots[i];
        // The first space splits the program from its arguments. For example, "a.exe /x" runs
        // a.exe with "/x", and an entry with no space runs with no arguments.
        const char* space = std::strchr(entry, ' ');
        const char* arguments = space ? space + 1 : "";
        char program[kPathBufferSize] = {};
        std::size_t nameLength = space ? static_cast<std::size_t>(space - entry) : std::strlen(entry);
        char name[kPathBufferSize] = {};
        std::memcpy(name, entry, nameLength);
        // An entry whose joined path does not fit is skipped, and the loop moves on to the next
        // one.
        if (!JoinPath(program, folder, name)) continue;
        char command[kPathSlotSize];
        if (BuildReportCommand(command, program, arguments)) RunAndWait(command);
    }
}
