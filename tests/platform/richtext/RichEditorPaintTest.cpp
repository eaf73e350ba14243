#include "platform/richtext/RichEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

using namespace platform;

// Restores the application palette a test replaced.
struct PaletteScope
{
    explicit PaletteScope(const QPalette &palette)
        : saved(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~PaletteScope() { QApplication::setPalette(saved); }
    PaletteScope(const PaletteScope &) = delete;
    PaletteScope &operator=(const PaletteScope &) = delete;
    QPalette saved;
};

// Under a dark desktop palette the document keeps the paper its text colours are meant for,
// so black text stays readable, and the caret stands out from the paper.
TEST(RichEditorPaint, DarkDesktopPaletteKeepsThePaperOfTheTextColours)
{
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(220, 220, 220));
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    PaletteScope scope(dark);

    RichEditor editor;
    ItemWriter(editor.richDocument(), DocumentPart{}).addText("Lesbarer Text", 0, 0, true);
    editor.resize(300, 100);
    editor.show();
    const QImage shot = editor.viewport()->grab().toImage();
    const QColor paper = toQColor(clWindow);
    EXPECT_EQ(shot.pixelColor(shot.width() - 5, shot.height() - 5), paper);
    int inked = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 150; ++x)
            inked += shot.pixelColor(x, y).lightness() < 100;
    EXPECT_GT(inked, 20);
    EXPECT_EQ(editor.palette().color(QPalette::Text), QColor(Qt::black));

    editor.setBackgroundColor(clBlack);
    EXPECT_EQ(editor.palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(editor.palette().color(QPalette::Text), QColor(Qt::white));
}

// A horizontal line leaves room for the paragraph mark shown after it, so showing the marks
// never makes the text wider than the window.
TEST(RichEditorPaint, ShownMarksKeepLinesInsideTheWindow)
{
    RichEditor editor;
    editor.resize(400, 200);
    editor.show();
    ASSERT_TRUE(editor.insertLine(2, clBlack));
    ASSERT_TRUE(editor.insertTextAsTyped("Text"));
    QTextDocument &doc = editor.richDocument().textDocument();
    for (const bool marks : {false, true}) {
        editor.setOptions(marks ? editor.Options | rvoShowSpecialCharacters
                                : editor.Options & ~rvoShowSpecialCharacters);
        EXPECT_LE(doc.documentLayout()->documentSize().width(), doc.textWidth()) << marks;
        EXPECT_EQ(editor.horizontalScrollBar()->maximum(), 0) << marks;
    }
}

} // namespace
