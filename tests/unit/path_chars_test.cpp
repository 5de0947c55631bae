// Separators found by character in the ANSI code page (936 on the bench): 運 is DF 5C and 錦 is
// E5 5C in GBK, so a byte search takes their second halves for a "\".
#include "platform/path_chars.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::kNoSeparator;

TEST(PathChars, TheSecondByteOfACharacterIsNeverASeparator)
{
    ASSERT_EQ(std::string("運錦"), "\xdf\x5c\xe5\x5c") << "the code page is GBK";
    struct Case {
        const char* text;
        std::size_t first, last; // "\" or "/"
        bool endsWithOne;
    } cases[] = {
        {"D:\\運", 2, 2, false},
        {"D:\\運\\", 2, 5, true},
        {"D:\\錦運\\x/y", 2, 9, false},
        {"運錦", kNoSeparator, kNoSeparator, false},
        {"a\\\\", 1, 2, true},
        {"", kNoSeparator, kNoSeparator, false},
        {"\xdf", kNoSeparator, kNoSeparator, false}, // a lead byte cut short ends the text
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::FindSeparator(c.text), c.first) << c.text;
        EXPECT_EQ(platform::LastSeparator(c.text), c.last) << c.text;
        EXPECT_EQ(platform::EndsWithSeparator(c.text), c.endsWithOne) << c.text;
    }
    EXPECT_EQ(platform::FindSeparator("D:\\運\\a", 3), 5u) << "from the character after the first";
    EXPECT_EQ(platform::LastSeparator("a/b\\運", "/"), 1u) << "only the separators asked for";
}

TEST(PathChars, ReplacesOnlyWholeSeparators)
{
    std::string text = "C:\\錦\\運/x";
    platform::ReplaceSeparators(text, '\\', '/');
    EXPECT_EQ(text, "C:/錦/運/x");
    platform::ReplaceSeparators(text, '/', '\\');
    EXPECT_EQ(text, "C:\\錦\\運\\x");
}

} // namespace
