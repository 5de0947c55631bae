// Everything that differs from one edition of the setup to the next. The values come from the
// edition's description file, editions/<name>.edition (the build's MOVANI_EDITION; the sample
// edition by default): tools/gen_edition.py checks it when the build is configured and writes
// movani_edition_values.h, which only the sources compiled once per edition can see. Narrow
// strings are compiled into the system code page (GBK).
//
// For the resource compiler: MOVANI_EDITION_FILE_VERSION (four numbers), _FILE_VERSION_TEXT,
// _PRODUCT_VERSION_TEXT, _PRODUCT_NAME, _FILE_DESCRIPTION, _RESOURCE_TITLE, and
// _INITIAL_INSTALL_DIR ("{PROGRAMFILES}/" and the folder's leaf name), which InstallState starts with.
// In namespace EditionConstants: folderLeafName, initialInstallDir, windowTitle, displayName,
// shortcutName, editionId and the report arguments built from it (startReportArgs,
// cancelReportArgs, quickInstallReportArgs, installReportWithoutVendorKey,
// installReportWithVendorKey), vendorKeyPath (whose presence before the install selects the
// install report) and vendorClientKey below it, uninstallerName, quietUninstallCommand, and the
// publisher's web presence: agreementPageUrl, publisherName, publisherUrl.
#pragma once

// Only .cpp files include it, directly: CMakeLists.txt finds them when the build is configured.
#if !__has_include("movani_edition_values.h")
#error "engine/edition.h belongs in .cpp files only, which are compiled once per edition: configure the build again (cmake) after adding it to one"
#endif
#include "movani_edition_values.h"
