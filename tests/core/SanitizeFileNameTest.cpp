#include "core/SanitizeFileName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SanitizeCase
{
    std::string text;
    int maxLength;
    std::string expected;
};

TEST(SanitizeFileNameTest, ReplacesReservedCharactersAndDropsControlCharacters)
{
    const SanitizeCase cases[] = {
        {"Liste 12:30/2026", 0, "Liste 12_30_2026"},
        {"a\\b?c|d>e<f:g/h*i\"j", 0, "a_b_c_d_e_f_g_h_i_j"},
        {"zwei\r\nZeilen", 0, "zweiZeilen"},
        // A lone CR or LF would make a name nobody can open: it goes like a CR LF pair.
        {"nur\rCR", 0, "nurCR"},
        {"nur\nLF", 0, "nurLF"},
        {"Tab\there", 0, "Tabhere"},
        {std::string("ctl\x01\x1F\x7F"
                     "end"),
         0,
         "ctlend"},
        {"Gr\xF6\xDF"
         "e \x80",
         0,
         "Gr\xF6\xDF"
         "e \x80"},
        {"abcdef", 4, "abcd"},
        {"a:b", 2, "a_"},
        {"kurz", 10, "kurz"},
        {"", 5, ""},
    };
    for (const SanitizeCase &c : cases) {
        std::string result = "stale";
        core::SanitizeFileName(c.text, c.maxLength, result);
        EXPECT_EQ(result, c.expected) << c.text;
        EXPECT_EQ(core::SanitizeFileName(c.text, c.maxLength), c.expected) << c.text;
    }
}

TEST(SanitizeFileNameTest, CutCountsTheCleanedText)
{
    // Removed control characters do not use up the length.
    EXPECT_EQ(core::SanitizeFileName("\r\n\r\nabc", 3), "abc");
}

} // namespace
