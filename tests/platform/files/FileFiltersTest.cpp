/*
 * Checks how filter text of the form description|masks becomes a list of Qt name filters, and how
 * a one-based index picks a filter from that list. A table of texts feeds one parameterised test,
 * which compares list and count and then takes each index to its filter and back. A second test
 * covers indexes and filters that the list does not have.
 */
#include "platform/files/FileFilters.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct FilterCase
{
    const char *name;
    // Holds Windows-1252 bytes, so \x80 has to come out as the euro sign U+20AC.
    std::string filter;
    QStringList nameFilters;
    int count;
};

class FileFilterTable : public testing::TestWithParam<FilterCase>
{
};

TEST_P(FileFilterTable, KeepsDescriptionsMasksAndOrder)
{
    const FilterCase &c = GetParam();
    const QStringList got = ToQtNameFilters(c.filter);
    EXPECT_EQ(got, c.nameFilters);
    // Only pairs with masks are counted: "Text|*.txt|Alles" gives two filters but a count of 1.
    EXPECT_EQ(FileFilterCount(c.filter), c.count);
    // Every index the suite may store lands on its own filter, and maps back to itself.
    for (int index = 1; index <= got.size(); ++index) {
        EXPECT_EQ(NameFilterAt(got, index), got.at(index - 1));
        EXPECT_EQ(FilterIndexOf(got, got.at(index - 1)), index);
        // The bare description must find the filter too, so no row may use one description twice.
        EXPECT_EQ(FilterIndexOf(got, NameFilterDescription(got.at(index - 1))), index);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts,
    FileFilterTable,
    testing::Values(FilterCase{"two pairs",
                               "RichView Dateien (*.rvf)|*.rvf|RichText Dateien (*.rtf)|*.rtf",
                               {QStringLiteral("RichView Dateien (*.rvf) (*.rvf)"),
                                QStringLiteral("RichText Dateien (*.rtf) (*.rtf)")},
                               2},
                    FilterCase{"several masks in one pair",
                               "Bilder|*.jpg; *.jpeg;*.bmp",
                               {QStringLiteral("Bilder (*.jpg *.jpeg *.bmp)")},
                               1},
                    FilterCase{"windows-1252 description",
                               "Ger\xE4te \x80|*.geq",
                               {QStringLiteral("Ger\u00E4te \u20AC (*.geq)")},
                               1},
                    FilterCase{"empty description shows the masks",
                               "|*.txt",
                               {QStringLiteral("*.txt (*.txt)")},
                               1},
                    FilterCase{"description without masks matches everything",
                               "Text|*.txt|Alles",
                               {QStringLiteral("Text (*.txt)"), QStringLiteral("Alles (*)")},
                               1},
                    FilterCase{"empty text", "", {}, 0}),
    testsupport::namedBy(&FilterCase::name));

TEST(FileFilters, IndexOutsideTheListRestartsAtTheFirst)
{
    const QStringList filters = ToQtNameFilters("A|*.a|B|*.b");
    for (int index : {0, -1, 3, 99})
        EXPECT_EQ(NameFilterAt(filters, index), filters.first()) << index;
    // An empty list has no first filter to fall back on, so the result is an empty string.
    EXPECT_EQ(NameFilterAt({}, 1), QString());
    EXPECT_EQ(FilterIndexOf(filters, QStringLiteral("C (*.c)")), 0);
    // Only the last bracket goes; the one before it belongs to the description.
    EXPECT_EQ(NameFilterDescription(QStringLiteral("Bilder (*.png) (*.png *.jpg)")),
              QStringLiteral("Bilder (*.png)"));
}

} // namespace
