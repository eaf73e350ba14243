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

// Far down a long text the editor paints, of the paragraphs on the screen, what the engine
// does not: the border of a bordered paragraph, the page-break mark above a paragraph that
// begins a page and the number of a list paragraph; also when a table stands above them.
TEST(RichEditorPaint, FarDownALongTextTheVisibleParagraphsGetTheirMarks)
{
    RichEditor editor;
    StyleSheet &sheet = editor.styles();
    ParaStyle bordered = sheet.ParaStyles[0];
    bordered.Border.Style = BorderStyle::Single;
    bordered.Border.Color = clRed;
    bordered.Border.Width = 2;
    bordered.Border.BorderOffsets = RVRect{4, 4, 4, 4};
    const int borderedNo = sheet.addParaStyle(bordered);
    ListStyle numbers;
    numbers.Levels.resize(1);
    numbers.Levels[0].ListType = ListKind::Decimal;
    numbers.Levels[0].FormatString = "%0:s.";
    numbers.Levels[0].FontColor = clBlue;
    numbers.Levels[0].LeftIndent = 40;
    numbers.Levels[0].MarkerIndent = 0;
    sheet.ListStyles.push_back(numbers);
    {
        ItemWriter w(editor.richDocument(), DocumentPart{});
        for (int n = 0; n < 3000; ++n) {
            if (n == 2500)
                w.addTable(2, 2, TableProperties{}, 0);
            w.addText(QStringLiteral("Absatz %1").arg(n), 0, n == 2990 ? borderedNo : 0, true);
            if (n == 2992)
                w.setPageBreakBefore(true);
            if (n == 2994)
                w.setList(ListMarker{0, 0, 1, false});
        }
    }
    editor.resize(400, 300);
    editor.show();
    // The caret at the end: the editor lays the text out to there and scrolls there.
    editor.moveCursor(QTextCursor::End);
    const QImage shot = editor.viewport()->grab().toImage();
    const auto count = [&](auto &&matches) {
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                n += matches(shot.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    EXPECT_GT(count([](const QColor &c) { return c == QColor(Qt::red); }), 100); // the border
    EXPECT_GT(count([](const QColor &c) { return c.blue() > 150 && c.red() < 100; }), 5);
    const QRgb mark = editor.palette().color(QPalette::Mid).rgb();
    EXPECT_GT(count([&](const QColor &c) { return c.rgb() == mark; }), 100); // the dashed line
}

} // namespace
