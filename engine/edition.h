// Everything that differs from one edition of the setup to the next. The values come from the
// edition's description file, editions/<name>.edition (the build's MOVANI_EDITION; the sample
// edition by default): tools/gen_edition.py checks it when the build is configured and writes
// movani_edition_values.h, which engine/edition_values.cpp (the one source compiled per edition)
// and the resource script read. Every other source sees the values only through the declarations
// below, so that a new edition costs one small compile and a link. Narrow strings are compiled
// into the system code page (GBK); each is checked against the buffer it goes into where it is
// defined.
//
// initialInstallDir is "{PROGRAMFILES}/" and the folder's leaf name, which InstallState starts
// with. vendorKeyPath's presence before the install selects the install report; vendorClientKey
// lies below it. The report arguments are built from editionId.
#pragma once

namespace EditionConstants {

extern const char folderLeafName[];
extern const char initialInstallDir[];
extern const char windowTitle[];
extern const char displayName[];
extern const char shortcutName[];
extern const char editionId[];
extern const char startReportArgs[];
extern const char cancelReportArgs[];
extern const char quickInstallReportArgs[];
extern const char installReportWithoutVendorKey[];
extern const char installReportWithVendorKey[];
extern const char vendorKeyPath[];
extern const char vendorClientKey[];
extern const char uninstallerName[];
extern const char quietUninstallCommand[];
extern const char agreementPageUrl[];
extern const char publisherName[];
extern const char publisherUrl[];

} // namespace EditionConstants
