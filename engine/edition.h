// Everything that differs from one edition of the setup to the next: a new edition is a
// change of this file only. Narrow strings are compiled into the system code page (GBK).
#pragma once

// The version resource reads the same facts through the resource compiler.
#define MOVANI_EDITION_FILE_VERSION 2, 44, 129, 0
#define MOVANI_EDITION_FILE_VERSION_TEXT "2,44,129,0"
#define MOVANI_EDITION_PRODUCT_VERSION_TEXT "2.44.129"
#define MOVANI_EDITION_PRODUCT_NAME "莫瓦4826"
#define MOVANI_EDITION_FILE_DESCRIPTION "莫瓦4826 Setup"
#define MOVANI_EDITION_RESOURCE_TITLE "MVInstall"
#define MOVANI_EDITION_INITIAL_INSTALL_DIR "{PROGRAMFILES}/movani4826_pwke"

#ifndef RC_INVOKED
namespace EditionConstants {

inline constexpr char folderLeafName[] = "movani4826_pwke";
inline constexpr char initialInstallDir[] = MOVANI_EDITION_INITIAL_INSTALL_DIR;
inline constexpr char windowTitle[] = "movani4826_Ondravel专版";
inline constexpr char displayName[] = "莫瓦4826_Ondravel专版";
inline constexpr char shortcutName[] = "莫瓦_Ondravel专版";

inline constexpr char editionId[] = "68635409_4826/2.4400.12900";
inline constexpr char startReportArgs[] = "68635409_4826/2.4400.12900_n/2 startinstall";
inline constexpr char cancelReportArgs[] = "68635409_4826/2.4400.12900_n/3 cancelinstall";
inline constexpr char quickInstallReportArgs[] = "68635409_4826/2.4400.12900_n/4 quickinstall";
inline constexpr char installReportWithoutVendorKey[] = "Tallyport.exe 68635409_4826/2.4400.12900_n/0 install";
inline constexpr char installReportWithVendorKey[] = "Tallyport.exe 68635409_4826/2.4400.12900_n/1 install";

// The vendor key, whose presence before the install selects the install report.
inline constexpr char vendorKeyPath[] = "SOFTWARE\\kelto";

inline constexpr char uninstallerName[] = "cleanout.exe";
inline constexpr char quietUninstallCommand[] = "cleanout.exe -s";

// Settings of the publisher's web presence.
inline constexpr char agreementPageUrl[] = "https://www.movani.example/html/userduty.htm";
inline constexpr char publisherName[] = "movani";
inline constexpr char publisherUrl[] = "https://www.movani.example/";

} // namespace EditionConstants
#endif
