// The edition's values (see engine/edition.h): the one source compiled once per edition.
#include "engine/edition.h"

#include "engine/counted_path_table.h"
#include "engine/uninstall_data.h"
#include "movani_edition_values.h"

namespace EditionConstants {

const char folderLeafName[] = MOVANI_EDITION_FOLDER_LEAF_NAME;
const char initialInstallDir[] = MOVANI_EDITION_INITIAL_INSTALL_DIR;
const char windowTitle[] = MOVANI_EDITION_WINDOW_TITLE;
const char displayName[] = MOVANI_EDITION_DISPLAY_NAME;
const char shortcutName[] = MOVANI_EDITION_SHORTCUT_NAME;
const char editionId[] = MOVANI_EDITION_EDITION_ID;
const char startReportArgs[] = MOVANI_EDITION_START_REPORT_ARGS;
const char cancelReportArgs[] = MOVANI_EDITION_CANCEL_REPORT_ARGS;
const char quickInstallReportArgs[] = MOVANI_EDITION_QUICK_INSTALL_REPORT_ARGS;
const char installReportWithoutVendorKey[] = MOVANI_EDITION_INSTALL_REPORT_WITHOUT_VENDOR_KEY;
const char installReportWithVendorKey[] = MOVANI_EDITION_INSTALL_REPORT_WITH_VENDOR_KEY;
const char vendorKeyPath[] = MOVANI_EDITION_VENDOR_KEY_PATH;
const char vendorClientKey[] = MOVANI_EDITION_VENDOR_CLIENT_KEY;
const char uninstallerName[] = MOVANI_EDITION_UNINSTALLER_NAME;
const char quietUninstallCommand[] = MOVANI_EDITION_QUIET_UNINSTALL_COMMAND;
const char agreementPageUrl[] = MOVANI_EDITION_AGREEMENT_PAGE_URL;
const char publisherName[] = MOVANI_EDITION_PUBLISHER_NAME;
const char publisherUrl[] = MOVANI_EDITION_PUBLISHER_URL;

// The fixed buffers the values are copied into. The edition file's checks keep them within these;
// a build whose values would not fit stops here.
static_assert(sizeof initialInstallDir <= kPathSlotSize, "the install record's folder, one path slot");
static_assert(sizeof shortcutName + 4 <= kShortcutFieldSize, "the desktop shortcut's name and .lnk");
static_assert(sizeof displayName <= kNameFieldSize);
static_assert(sizeof editionId <= kEntryFieldSize, "an entry must keep its NUL inside the 128 bytes written");
static_assert(sizeof installReportWithoutVendorKey <= kPathSlotSize && sizeof installReportWithVendorKey <= kPathSlotSize,
              "the install reports' table slots");

} // namespace EditionConstants
