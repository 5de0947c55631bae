// The tests' build is of the sample edition (editions/sample.edition): its values, byte for byte,
// as the setup has always carried them, and the resource compiler's view of the same file.
#include "engine/edition.h"
#include "movani_edition_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

namespace {

// Each generated edition constant is compared with the exact text of the sample edition, including
// the GBK-encoded Chinese parts.
TEST(SampleEdition, CarriesItsNamesAndReportArguments)
{
    const struct {
        const char* value;
        const char* expected;
    } values[] = {
        {EditionConstants::folderLeafName, "movani4826_pwke"},
        {EditionConstants::initialInstallDir, "{PROGRAMFILES}/movani4826_pwke"},
        {EditionConstants::windowTitle, "movani4826_Ondravel专版"},
        {EditionConstants::displayName, "莫瓦4826_Ondravel专版"},
        {EditionConstants::shortcutName, "莫瓦_Ondravel专版"},
        {EditionConstants::editionId, "68635409_4826/2.4400.12900"},
        {EditionConstants::startReportArgs, "68635409_4826/2.4400.12900_n/2 startinstall"},
        {EditionConstants::cancelReportArgs, "68635409_4826/2.4400.12900_n/3 cancelinstall"},
        {EditionConstants::quickInstallReportArgs, "68635409_4826/2.4400.12900_n/4 quickinstall"},
        {EditionConstants::installReportWithoutVendorKey, "Tallyport.exe 68635409_4826/2.4400.12900_n/0 install"},
        {EditionConstants::installReportWithVendorKey, "Tallyport.exe 68635409_4826/2.4400.12900_n/1 install"},
        {EditionConstants::vendorKeyPath, "SOFTWARE\\kelto"},
        {EditionConstants::vendorClientKey, "SOFTWARE\\kelto\\movani"},
        {EditionConstants::uninstallerName, "cleanout.exe"},
        {EditionConstants::quietUninstallCommand, "cleanout.exe -s"},
        {EditionConstants::agreementPageUrl, "https://www.movani.example/html/userduty.htm"},
        {EditionConstants::publisherName, "movani"},
        {EditionConstants::publisherUrl, "https://www.movani.example/"},
    };
    // EXPECT_STREQ compares content, so a constant with extra or missing bytes fails even when it
    // looks the same.
    for (const auto& v : values) EXPECT_STREQ(v.value, v.expected);
    // strlen counts bytes, not characters. In GBK, 莫瓦 is 4 bytes, 4826_Ondravel is 13 and 专版 is 4,
    // which makes 21. In UTF-8 the same text would be 25, so this check catches a wrong source
    // encoding.
    EXPECT_EQ(std::strlen(EditionConstants::displayName), 21u) << "21 GBK bytes";
}

TEST(SampleEdition, GivesTheVersionResourceItsTexts)
{
    // The macro expands to a comma-separated list. Used as a brace initialiser it yields the four
    // version numbers, and std::size confirms that there are exactly four.
    const unsigned short version[] = {MOVANI_EDITION_FILE_VERSION};
    ASSERT_EQ(std::size(version), 4u);
    EXPECT_EQ(version[0], 2);
    EXPECT_EQ(version[1], 44);
    EXPECT_EQ(version[2], 129);
    EXPECT_EQ(version[3], 0);
    // The file-version text joins all four numbers with commas, while the product version text
    // uses dots and only three parts.
    EXPECT_STREQ(MOVANI_EDITION_FILE_VERSION_TEXT, "2,44,129,0");
    EXPECT_STREQ(MOVANI_EDITION_PRODUCT_VERSION_TEXT, "2.44.129");
    EXPECT_STREQ(MOVANI_EDITION_PRODUCT_NAME, "莫瓦4826");
    EXPECT_STREQ(MOVANI_EDITION_FILE_DESCRIPTION, "莫瓦4826 Setup");
    EXPECT_STREQ(MOVANI_EDITION_RESOURCE_TITLE, "MVInstall");
    // The resource compiler's initial-folder macro must match the C++ constant, so both views of
    // the edition file agree.
    EXPECT_STREQ(MOVANI_EDITION_INITIAL_INSTALL_DIR, EditionConstants::initialInstallDir);
}

} // namespace
