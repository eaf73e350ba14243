#include "controls/paint/GlyphResources.h"

#include "support/CaseNames.h"

#include <QColor>
#include <QImage>
#include <QPoint>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct StrokeGlyph
{
    const char *name;
    QSize size;
    QColor ink;
    std::vector<QPoint> inked; // on a stroke
    std::vector<QPoint> bare;  // between the strokes: the white background
};

class GlyphStrokes : public ::testing::TestWithParam<StrokeGlyph>
{
};

// The line pictures have their size, their strokes in their colour and white between them,
// whatever case the name is asked in.
TEST_P(GlyphStrokes, DrawTheirLinesOnWhite)
{
    const StrokeGlyph &g = GetParam();
    const QString lower = QString::fromLatin1(g.name).toLower();
    for (const QImage &image :
         {widgets::LoadGlyphResource(g.name), widgets::LoadGlyphResource(lower.toStdString())}) {
        ASSERT_EQ(image.size(), g.size);
        for (const QPoint &at : g.inked)
            EXPECT_EQ(image.pixelColor(at), g.ink) << at.x() << "," << at.y();
        for (const QPoint &at : g.bare)
            EXPECT_EQ(image.pixelColor(at), QColor(Qt::white)) << at.x() << "," << at.y();
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures,
                         GlyphStrokes,
                         ::testing::Values(
                             // An I-beam: two bars joined by a stem.
                             StrokeGlyph{"I_DBEDIT",
                                         {10, 10},
                                         Qt::black,
                                         {{3, 1}, {7, 1}, {5, 4}, {3, 8}, {7, 8}},
                                         {{4, 4}, {6, 4}, {2, 1}, {8, 8}, {5, 9}}},
                             // A star of a cross and two diagonals.
                             StrokeGlyph{
                                 "I_DBINSERT",
                                 {10, 10},
                                 Qt::black,
                                 {{5, 2}, {5, 8}, {2, 5}, {8, 5}, {3, 3}, {7, 7}, {3, 7}, {7, 3}},
                                 {{4, 2}, {1, 1}, {9, 9}, {6, 8}}},
                             // A tick two pixels wide.
                             StrokeGlyph{"I_DBCHECK",
                                         {10, 10},
                                         Qt::black,
                                         {{1, 5}, {2, 6}, {4, 8}, {6, 6}, {8, 3}},
                                         {{0, 0}, {8, 8}, {2, 2}}}),
                         testsupport::namedBy(&StrokeGlyph::name));

TEST(GlyphResources, UnknownNameGivesANullPicture)
{
    EXPECT_TRUE(widgets::LoadGlyphResource("I_NOSUCHGLYPH").isNull());
}

} // namespace
