/*
 * Checks a document background in two ways: as pixels of the painted viewport and as state that
 * undo and redo carry. The first test runs one editor through a table of styles and reads single
 * pixels of a grab. The second sets colour, picture and style in one call, then compares the
 * document's fields, the root frame's brush and the palette around one undo and one redo.
 */
#include "platform/richtext/RichEditor.h"

#include <QImage>
#include <QPainter>
#include <QTextFrame>

#include <gtest/gtest.h>

namespace {

using namespace platform;

// 20 x 20: the left half red, the right half blue.
GraphicRef halves()
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The temporary painter ends with this statement, so the image is no longer being painted on
    // when it is handed over. Columns 0 to 9 stay red.
    QPainter(&image).fillRect(10, 0, 10, 20, Qt::blue);
    return GraphicRef{Graphic::fromImage(image)};
}

TEST(RichEditorBackground, ThePicturePaintsAsItsPlacementSays)
{
    const QColor white(Qt::white);
    const QColor red(Qt::red);
    const QColor blue(Qt::blue);
    struct Probe
    {
        int x; // negative: from the right edge
        int y;
        QColor expected;
    };
    struct Case
    {
        const char *name;
        int style;
        std::vector<Probe> probes;
    };
    // Tiled at (35, 45) falls on (15, 5) of a tile, so blue. At the top right the picture begins
    // at column 180, so -15 reads column 185, in its red half.
    const std::vector<Case> cases = {
        {"stretched", 1, {{5, 5, red}, {-5, 5, blue}, {5, -5, red}}},
        {"tiled", 2, {{5, 5, red}, {15, 5, blue}, {25, 25, red}, {35, 45, blue}}},
        {"centred", 4, {{5, 5, white}, {-5, -5, white}}},
        {"top right", 6, {{-5, 5, blue}, {-15, 5, red}, {5, 5, white}, {-5, 25, white}}},
        {"none", 0, {{5, 5, white}, {-5, -5, white}}},
    };
    RichEditor editor;
    // A frame or scroll bars would narrow the viewport and shift the probes counted from its
    // edges.
    editor.setFrameStyle(0);
    editor.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor.resize(200, 160);
    editor.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editor.setDocumentBackground(clWhite, halves(), c.style);
        const QImage shot = editor.viewport()->grab().toImage();
        for (const Probe &p : c.probes) {
            const int x = p.x < 0 ? shot.width() + p.x : p.x;
            const int y = p.y < 0 ? shot.height() + p.y : p.y;
            EXPECT_EQ(shot.pixelColor(x, y), p.expected) << x << "," << y;
        }
        // The corner probes would also pass with no picture at all. Around the centre (100, 80),
        // columns 95 and 105 show both halves.
        if (c.style == 4) {
            const QPoint centre(shot.width() / 2, shot.height() / 2);
            EXPECT_EQ(shot.pixelColor(centre - QPoint(5, 0)), red);
            EXPECT_EQ(shot.pixelColor(centre + QPoint(5, 0)), blue);
        }
    }
}

TEST(RichEditorBackground, AChangeIsOneUndoStep)
{
    RichEditor editor;
    editor.insertTextAsTyped(QStringLiteral("Text"));
    editor.setModified(false);
    const GraphicRef picture = halves();
    editor.setDocumentBackground(clYellow, picture, 2);
    EXPECT_TRUE(editor.modified());
    // Reads the format anew at each call, since a copy kept from before the undo would not change.
    const auto frameBrush = [&] {
        return editor.richDocument().textDocument().rootFrame()->frameFormat().background();
    };
    EXPECT_EQ(frameBrush().color(), toQColor(clYellow));

    editor.undo();
    EXPECT_EQ(editor.richDocument().Color, clNone);
    EXPECT_EQ(editor.richDocument().BackgroundBitmap.graphic, nullptr);
    EXPECT_EQ(editor.richDocument().BackgroundStyle, 0);
    EXPECT_EQ(frameBrush().style(), Qt::NoBrush);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("Text")); // the typing is the step before

    editor.redo();
    EXPECT_EQ(editor.richDocument().Color, clYellow);
    EXPECT_EQ(editor.richDocument().BackgroundBitmap, picture);
    EXPECT_EQ(editor.richDocument().BackgroundStyle, 2);
    EXPECT_EQ(editor.palette().color(QPalette::Base), toQColor(clYellow));
}

} // namespace
