#include "platform/richtext/RichRuler.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform;

// An editor whose second paragraph has indents and tab stops.
struct RulerEditor
{
    explicit RulerEditor(int leftIndent)
    {
        editor.resize(500, 300);
        editor.setMargins(RVRect{30, 12, 40, 14});
        ParaStyle s = editor.styles().ParaStyles[0];
        s.LeftIndent = leftIndent;
        s.FirstIndent = 10;
        s.RightIndent = 15;
        RVTabInfo tab;
        tab.Position = 50;
        s.Tabs.push_back(tab);
        tab.Position = 100;
        s.Tabs.push_back(tab);
        indented = editor.styles().addParaStyle(s);
        ItemWriter w(editor.richDocument(), DocumentPart{});
        w.addText("Erster Absatz", 0, 0, true);
        w.addText("Eingerueckt", 0, indented, true);
        editor.clearUndo();
        QTextCursor c(editor.richDocument().textDocument().findBlockByNumber(1));
        editor.setTextCursor(c);
    }

    RichEditor editor;
    int indented = 0;
};

void drag(RichRuler &ruler, int from, int to)
{
    const auto send = [&](QEvent::Type type, int x) {
        const QPointF at(x, ruler.height() / 2);
        QMouseEvent e(type,
                      at,
                      ruler.mapToGlobal(at),
                      Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&ruler, &e);
    };
    send(QEvent::MouseButtonPress, from);
    send(QEvent::MouseMove, (from + to) / 2);
    send(QEvent::MouseMove, to);
    send(QEvent::MouseButtonRelease, to);
}

// The horizontal ruler shows the margins and the caret paragraph's indents and tab stops,
// and follows the caret; the vertical one shows the top and bottom margins.
TEST(RichRuler, ShowsMarginsIndentsAndTabsOfTheCaretParagraph)
{
    RulerEditor e(20);
    RichRuler ruler(Qt::Horizontal);
    ruler.resize(500, ruler.sizeHint().height());
    ruler.attach(&e.editor);
    const int width = e.editor.viewport()->width();
    EXPECT_EQ(ruler.margins(), (RVRect{30, 12, 40, 14}));
    EXPECT_EQ(ruler.markPosition(RichRuler::Mark::LeftMargin), 30);
    EXPECT_EQ(ruler.markPosition(RichRuler::Mark::RightMargin), width - 40);
    EXPECT_EQ(ruler.markPosition(RichRuler::Mark::LeftIndent), 50);
    EXPECT_EQ(ruler.markPosition(RichRuler::Mark::FirstIndent), 60);
    EXPECT_EQ(ruler.markPosition(RichRuler::Mark::RightIndent), width - 55);
    EXPECT_EQ(ruler.tabs(), (std::vector<int>{50, 100}));

    e.editor.moveCursor(QTextCursor::Start);
    EXPECT_EQ(ruler.leftIndent(), 0);
    EXPECT_TRUE(ruler.tabs().empty());

    RichRuler vertical(Qt::Vertical);
    vertical.attach(&e.editor);
    EXPECT_EQ(vertical.markPosition(RichRuler::Mark::TopMargin), 12);
    EXPECT_EQ(vertical.markPosition(RichRuler::Mark::BottomMargin),
              e.editor.viewport()->height() - 14);
    EXPECT_EQ(vertical.markPosition(RichRuler::Mark::LeftIndent), -1);
    EXPECT_EQ(RichRuler::cmToPixels(RichRuler::kDefaultMarginCm, 96), 96);
    EXPECT_EQ(RichRuler::cmToPixels(RichRuler::kDefaultTabCm, 96), 48);
}

// The ruler paints its whole height at any device pixel ratio: the page band reaches from
// the top to the bottom edge less its 3-pixel rim, and the centimetre numbers are whole.
TEST(RichRuler, PaintsItsWholeHeightAtAnyPixelRatio)
{
    RulerEditor e(20);
    RichRuler ruler(Qt::Horizontal);
    ruler.resize(500, ruler.sizeHint().height());
    ruler.attach(&e.editor);
    const QColor page = ruler.palette().color(QPalette::Base);
    const int x = ruler.markPosition(RichRuler::Mark::LeftMargin) + 5;
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        QImage image(ruler.size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::magenta);
        ruler.render(&image);
        const int rows = image.height();
        // The page band from its top edge to its bottom edge, in device pixels.
        int first = -1;
        int last = -1;
        for (int y = 0; y < rows; ++y)
            if (image.pixelColor(int(x * ratio), y) == page) {
                if (first < 0)
                    first = y;
                last = y;
            }
        EXPECT_EQ(first, int(3 * ratio));
        EXPECT_EQ(last, rows - int(3 * ratio) - 1);
    }
}

// Dragging the left indent gives the paragraph a style with the new indent in one undo step;
// dragging a margin changes the editor's margins in one step; a read-only editor keeps both.
TEST(RichRuler, DraggingChangesTheEditorInOneUndoStep)
{
    RulerEditor e(20);
    RichRuler ruler(Qt::Horizontal);
    ruler.resize(500, ruler.sizeHint().height());
    ruler.attach(&e.editor);
    const StyleSheet &styles = e.editor.styles();

    drag(ruler, 50, 74);
    EXPECT_EQ(ruler.leftIndent(), 44);
    const int now = e.editor.currentParaStyle();
    EXPECT_NE(now, e.indented);
    EXPECT_EQ(styles.ParaStyles[static_cast<std::size_t>(now)].LeftIndent, 44);
    EXPECT_EQ(styles.ParaStyles[static_cast<std::size_t>(now)].FirstIndent, 10);
    // The first paragraph, not selected, keeps its style.
    EXPECT_EQ(e.editor.richDocument().items()[0].ParaNo, 0);
    e.editor.undo();
    const auto paraOf = [&](int paragraph) {
        return e.editor.richDocument()
            .textDocument()
            .findBlockByNumber(paragraph)
            .blockFormat()
            .intProperty(richprops::ParaNo);
    };
    EXPECT_EQ(paraOf(1), e.indented);
    // Undo leaves the caret where the engine puts it: back into the paragraph.
    e.editor.setTextCursor(
        QTextCursor(e.editor.richDocument().textDocument().findBlockByNumber(1)));
    EXPECT_EQ(ruler.leftIndent(), 20);
    EXPECT_FALSE(e.editor.canUndo());

    drag(ruler, 30, 60);
    EXPECT_EQ(e.editor.margins().Left, 60);
    EXPECT_EQ(ruler.markPosition(RichRuler::Mark::LeftMargin), 60);
    e.editor.undo();
    EXPECT_EQ(e.editor.margins().Left, 30);

    e.editor.setReadOnly(true);
    drag(ruler, 50, 90);
    EXPECT_EQ(ruler.leftIndent(), 20);
    EXPECT_EQ(e.editor.currentParaStyle(), e.indented);
}

// A ruler moved to another editor shows that editor's state; detached it shows none and
// changes nothing.
TEST(RichRuler, MovedToAnotherEditorShowsItsState)
{
    RulerEditor first(20);
    RulerEditor second(70);
    second.editor.setMargins(RVRect{5, 5, 5, 5});
    second.editor.clearUndo();
    RichRuler ruler(Qt::Horizontal);
    ruler.resize(500, ruler.sizeHint().height());
    ruler.attach(&first.editor);
    ruler.attach(&second.editor);
    EXPECT_EQ(ruler.editor(), &second.editor);
    EXPECT_EQ(ruler.margins().Left, 5);
    EXPECT_EQ(ruler.leftIndent(), 70);
    // The first editor no longer moves it.
    first.editor.moveCursor(QTextCursor::Start);
    EXPECT_EQ(ruler.leftIndent(), 70);

    ruler.attach(nullptr);
    EXPECT_EQ(ruler.markPosition(RichRuler::Mark::LeftIndent), -1);
    drag(ruler, 75, 100);
    EXPECT_EQ(second.editor.currentParaStyle(), second.indented);
    EXPECT_FALSE(second.editor.canUndo());
    EXPECT_FALSE(ruler.accessibleName().isEmpty());
}

} // namespace
