// Usage reports: the client's collector tool is started with a fixed argument string at a few
// moments of the setup's use, and waited for at most 3000 ms. Nothing is read back.
#pragma once

#include "engine/counted_path_table.h"

inline constexpr std::uint16_t kCollectorResourceId = 3001;
inline constexpr char kCollectorResourceType[] = "EXE";

// Program (relative to the install folder), a space, and its arguments.
extern const CountedPathTable<1> InstallReportsWithoutVendorKey;
extern const CountedPathTable<1> InstallReportsWithVendorKey;

void SendStartReport();
void SendCancelReport();
void SendQuickInstallReport();
// Whether the vendor key exists: asked before the install writes below it, it tells whether
// the client was installed before, which selects the install report.
bool VendorKeyPresent();
// folder: the install folder in its slash form, ending with "/"; vendorKey: VendorKeyPresent()
// as it was before the install.
void SendInstallReport(const char* folder, bool vendorKey);

// The command line that starts program (quoted) with arguments; false when it would not fit
// 259 characters, in which case the report is not sent.
bool BuildReportCommand(char (&out)[kPathSlotSize], const char* program, const char* arguments);
