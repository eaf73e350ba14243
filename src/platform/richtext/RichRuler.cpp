/*
 * Keeps a copy of the editor's margins, the caret paragraph's indents and its tab stops, and draws
 * and hit-tests marks from that copy. Editor signals refresh it through updateFromEditor, which
 * also schedules a repaint. Marks are reckoned in page positions, pixels from the edge of the
 * editor's viewport; offset() converts between these and the widget's own coordinates. A mouse
 * drag moves just a provisional position, and the release hands the final one to apply, which
 * writes to the editor and reads the result back.
 */
#include "platform/richtext/RichRuler.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// How near the mouse must be to a mark to take it.
constexpr int kGrip = 4;

} // namespace

// Rounds to the nearest pixel, with 2.54 cm to the inch: at 96 dpi, 2.54 cm gives 96 and 1.27 cm
// gives 48.
int RichRuler::cmToPixels(double cm, int dpi)
{
    return static_cast<int>(std::lround(cm * dpi / 2.54));
}

RichRuler::RichRuler(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
    , m_orientation(orientation)
{
    setAccessibleName(m_texts.Ruler);
    // Without tracking, move events arrive just while a button is down, and mouseMoveEvent could
    // not change the cursor when the mouse merely passes over a mark.
    setMouseTracking(true);
    // Its thickness is that of its marks and numbers, whatever room the window has: a
    // squeezed ruler would cut them.
    if (orientation == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

RichRuler::~RichRuler()
{
    // Cuts the connections while the members their handler uses still exist.
    attach(nullptr);
}

void RichRuler::attach(RichEditor *editor)
{
    // The old connections go first, so attaching the same editor again does not make it report
    // each change twice, and a former editor no longer triggers rereads.
    for (const QMetaObject::Connection &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_editor = editor;
    if (editor) {
        const auto reread = [this] { updateFromEditor(); };
        m_connections.push_back(connect(editor, &QTextEdit::cursorPositionChanged, this, reread));
        m_connections.push_back(
            connect(editor, &RichEditor::currentParaStyleChanged, this, reread));
        m_connections.push_back(connect(
            &editor->richDocument().textDocument(), &QTextDocument::contentsChanged, this, reread));
    }
    updateFromEditor();
}

void RichRuler::updateFromEditor()
{
    // Everything is reset before reading, so a ruler without an editor holds zeros and no tabs
    // rather than the last editor's values.
    m_margins = {};
    m_firstIndent = m_leftIndent = m_rightIndent = 0;
    m_tabs.clear();
    if (m_editor) {
        m_margins = m_editor->margins();
        const StyleSheet &styles = m_editor->styles();
        const ParaStyle &s
            = styles.ParaStyles[static_cast<std::size_t>(m_editor->currentParaStyle())];
        m_firstIndent = s.FirstIndent;
        m_leftIndent = s.LeftIndent;
        m_rightIndent = s.RightIndent;
        for (const RVTabInfo &t : s.Tabs)
            m_tabs.push_back(t.Position);
    }
    update();
}

void RichRuler::setTexts(const RulerTexts &texts)
{
    m_texts = texts;
    setAccessibleName(texts.Ruler);
}

int RichRuler::length() const
{
    // With an editor the length is that of its viewport, not the ruler's own: right and bottom
    // marks are measured back from the page's far edge.
    if (!m_editor)
        return m_orientation == Qt::Horizontal ? width() : height();
    return m_orientation == Qt::Horizontal ? m_editor->viewport()->width()
                                           : m_editor->viewport()->height();
}

int RichRuler::offset() const
{
    // Beside the editor in one window the ruler's scale lines up with the editor's page.
    if (!m_editor || m_editor->window() != window() || !isVisible()
        || !m_editor->viewport()->isVisible())
        return 0;
    // Both origins are taken in the shared window so they can be subtracted: a viewport starting
    // at x 30 and a ruler at x 10 give an offset of 20.
    const QPoint editor = m_editor->viewport()->mapTo(window(), QPoint(0, 0));
    const QPoint ruler = mapTo(window(), QPoint(0, 0));
    return m_orientation == Qt::Horizontal ? editor.x() - ruler.x() : editor.y() - ruler.y();
}

int RichRuler::markPosition(Mark mark) const
{
    const int at = pagePosition(mark);
    // Negative results pass through unshifted, so that adding the offset cannot turn the -1 of a
    // missing mark into a plausible position.
    return at < 0 ? at : at + offset();
}

int RichRuler::pagePosition(Mark mark) const
{
    if (!m_editor)
        return -1;
    // The dragged mark answers with the mouse's position before any stored value is looked at, so
    // painting follows the drag while the editor is still unchanged.
    if (mark == m_dragged && mark != Mark::None)
        return m_dragPosition;
    const bool horizontal = m_orientation == Qt::Horizontal;
    switch (mark) {
    case Mark::LeftMargin:
        return horizontal ? m_margins.Left : -1;
    case Mark::RightMargin:
        return horizontal ? length() - m_margins.Right : -1;
    case Mark::LeftIndent:
        return horizontal ? m_margins.Left + m_leftIndent : -1;
    case Mark::FirstIndent:
        // The first indent counts from the left indent, not from the margin, and may be negative:
        // margin 96, left indent 48 and first indent -24 put the mark at 120.
        return horizontal ? m_margins.Left + m_leftIndent + m_firstIndent : -1;
    case Mark::RightIndent:
        // Measured inwards from the far edge: length 800, right margin 96 and right indent 40 give
        // 664.
        return horizontal ? length() - m_margins.Right - m_rightIndent : -1;
    case Mark::TopMargin:
        return horizontal ? -1 : m_margins.Top;
    case Mark::BottomMargin:
        return horizontal ? -1 : length() - m_margins.Bottom;
    case Mark::None:
        break;
    }
    return -1;
}

RichRuler::Mark RichRuler::markAt(int position) const
{
    // Indents before margins: they often stand on a margin and are dragged more.
    for (const Mark m : {Mark::FirstIndent,
                         Mark::LeftIndent,
                         Mark::RightIndent,
                         Mark::LeftMargin,
                         Mark::RightMargin,
                         Mark::TopMargin,
                         Mark::BottomMargin}) {
        const int at = pagePosition(m);
        // The first mark in the list within the grip wins, even if a later one is nearer. Negative
        // positions are passed over, which leaves out the marks this orientation lacks.
        if (at >= 0 && std::abs(at - position) <= kGrip)
            return m;
    }
    return Mark::None;
}

QSize RichRuler::sizeHint() const
{
    const int thickness = fontMetrics().height() + 10;
    return m_orientation == Qt::Horizontal ? QSize(200, thickness) : QSize(thickness, 200);
}

QSize RichRuler::minimumSizeHint() const
{
    const QSize whole = sizeHint();
    return m_orientation == Qt::Horizontal ? QSize(0, whole.height()) : QSize(whole.width(), 0);
}

void RichRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool horizontal = m_orientation == Qt::Horizontal;
    const int len = length();
    const int thick = horizontal ? height() : width();
    // Takes a stretch along the ruler (from, to) and one across it (a, b), so the same calls serve
    // both orientations.
    const auto rect = [&](int from, int to, int a, int b) {
        return horizontal ? QRect(from, a, to - from, b - a) : QRect(a, from, b - a, to - from);
    };
    p.fillRect(this->rect(), palette().color(QPalette::Window));
    if (!m_editor)
        return;
    // From here on page positions can be drawn as they are; the background above had to be filled
    // before the shift to cover the whole widget.
    if (horizontal)
        p.translate(offset(), 0);
    else
        p.translate(0, offset());
    // The page, its margins shaded.
    const int start = horizontal ? pagePosition(Mark::LeftMargin) : pagePosition(Mark::TopMargin);
    const int end = horizontal ? pagePosition(Mark::RightMargin) : pagePosition(Mark::BottomMargin);
    // The full page is filled in the margin shade first, then the part between the margins is
    // painted over it.
    p.fillRect(rect(0, len, 3, thick - 3), palette().color(QPalette::Mid));
    p.fillRect(rect(start, end, 3, thick - 3), palette().color(QPalette::Base));

    // Centimetres from the left (top) margin, a tick every quarter.
    const int dpi = horizontal ? logicalDpiX() : logicalDpiY();
    p.setPen(palette().color(QPalette::Text));
    QFont small = font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
    p.setFont(small);
    const double quarter = dpi / 2.54 / 4;
    for (int dir : {1, -1})
        for (int i = dir == 1 ? 0 : 1;; ++i) {
            // Each tick is rounded from its own multiple, so errors do not add up: at 96 dpi a
            // quarter is about 9.45 pixels and the fourth tick lands on 38. The backward pass
            // starts at 1 because the forward one has dealt with 0.
            const int at = start + dir * static_cast<int>(std::lround(i * quarter));
            if (at < 0 || at > len)
                break;
            // The value is the inset at both ends, so a smaller one makes a longer line: with a
            // thickness of 24, half centimetres run from 9 to 15 and quarters from 11 to 13. Whole
            // centimetres get a number instead, and the zero point gets nothing.
            const int tick = i % 4 == 0 ? 0 : i % 2 == 0 ? thick / 4 : thick / 3;
            if (i % 4 == 0 && i > 0) {
                const QString label = QString::number(i / 4);
                const QRect box = rect(at - 10, at + 10, 3, thick - 3);
                p.drawText(box, Qt::AlignCenter, label);
            } else if (tick > 0) {
                if (horizontal)
                    p.drawLine(at, tick + 3, at, thick - tick - 3);
                else
                    p.drawLine(tick + 3, at, thick - tick - 3, at);
            }
        }

    if (!horizontal)
        return;
    // Indent marks: the first line's pointing down at the top, the left and right ones up.
    p.setPen(palette().color(QPalette::Text));
    p.setBrush(palette().color(QPalette::Button));
    const auto triangle = [&](int x, bool down) {
        const int y = down ? 2 : thick - 2;
        const int tip = down ? y + 5 : y - 5;
        const QPoint points[] = {{x - 4, y}, {x + 4, y}, {x, tip}};
        p.drawPolygon(points, 3);
    };
    triangle(pagePosition(Mark::FirstIndent), true);
    triangle(pagePosition(Mark::LeftIndent), false);
    triangle(pagePosition(Mark::RightIndent), false);
    // Tab stops as small corners, from the left margin.
    for (const int tab : m_tabs) {
        // Tab positions count from the margin whatever the paragraph's left indent is.
        const int x = start + tab;
        p.drawLine(x, thick - 8, x, thick - 4);
        p.drawLine(x, thick - 4, x + 4, thick - 4);
    }
}

void RichRuler::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const int position = (m_orientation == Qt::Horizontal ? at.x() : at.y()) - offset();
    // A press with another button, or away from the marks, leaves no drag, so the release that
    // follows changes nothing.
    m_dragged = event->button() == Qt::LeftButton ? markAt(position) : Mark::None;
    m_dragPosition = position;
}

void RichRuler::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const int position = (m_orientation == Qt::Horizontal ? at.x() : at.y()) - offset();
    if (m_dragged == Mark::None) {
        setCursor(markAt(position) == Mark::None
                      ? Qt::ArrowCursor
                      : (m_orientation == Qt::Horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor));
        return;
    }
    // Clamped to the page, so a mark pulled beyond the ruler's end stops at the edge.
    m_dragPosition = std::clamp(position, 0, length());
    update();
}

void RichRuler::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragged == Mark::None)
        return;
    const QPoint at = event->position().toPoint();
    const Mark mark = m_dragged;
    // Cleared before applying, so that pagePosition goes back to the stored values when the ruler
    // repaints.
    m_dragged = Mark::None;
    apply(mark,
          std::clamp((m_orientation == Qt::Horizontal ? at.x() : at.y()) - offset(), 0, length()));
}

void RichRuler::apply(Mark mark, int position)
{
    if (!m_editor || m_editor->isReadOnly()) {
        // Nothing was written, so a repaint is enough to put the mark back at its stored place.
        update();
        return;
    }
    RichEditor &editor = *m_editor;
    const int len = length();
    if (mark == Mark::LeftMargin || mark == Mark::RightMargin || mark == Mark::TopMargin
        || mark == Mark::BottomMargin) {
        // Each margin is limited so that at least one pixel stays between it and the opposite one:
        // with a length of 800 and a right margin of 96, the left margin stops at 703.
        RVRect m = editor.margins();
        if (mark == Mark::LeftMargin)
            m.Left = std::min(position, len - m.Right - 1);
        else if (mark == Mark::RightMargin)
            m.Right = std::min(len - position, len - m.Left - 1);
        else if (mark == Mark::TopMargin)
            m.Top = std::min(position, len - m.Bottom - 1);
        else
            m.Bottom = std::min(len - position, len - m.Top - 1);
        {
            // The inner block ends the undo step before the ruler reads the margins back.
            const RichEditor::EditStep step(editor);
            editor.setMargins(m);
        }
        updateFromEditor();
        return;
    }
    // Indents: every selected paragraph takes the value through a paragraph conversion, which
    // finds or adds the style with it.
    StyleSheet &styles = editor.styles();
    // The inverse of pagePosition: with margin 96 and left indent 48, a first indent dropped at
    // 120 becomes -24. It is measured against the caret paragraph's left indent, and the one
    // result goes to all converted paragraphs.
    const int value = mark == Mark::LeftIndent    ? position - m_margins.Left
                      : mark == Mark::FirstIndent ? position - m_margins.Left - m_leftIndent
                                                  : len - m_margins.Right - position;
    RichEditorLink &link = editor.caretEditor();
    // The handler installed below refers to this call's locals, so the previous one must be back
    // in place before returning.
    const RichEditorLink::ParaConversionHandler saved = link.OnParaStyleConversion;
    link.OnParaStyleConversion = [&](int paraNo, int, int &newParaNo) {
        // Works on a copy, because other paragraphs may share the style. Left and right indents
        // are held at 0 or more below, while a first indent may be negative for a hanging line.
        ParaStyle s = styles.ParaStyles[static_cast<std::size_t>(styles.validParaStyle(paraNo))];
        if (mark == Mark::LeftIndent)
            s.LeftIndent = std::max(0, value);
        else if (mark == Mark::FirstIndent)
            s.FirstIndent = value;
        else
            s.RightIndent = std::max(0, value);
        newParaNo = styles.findOrAddParaStyle(s, paraNo);
    };
    editor.applyParaStyleConversion(0);
    link.OnParaStyleConversion = saved;
    updateFromEditor();
}

QString RichRuler::hintOf(Mark mark) const
{
    switch (mark) {
    case Mark::LeftMargin:
        return m_texts.LeftMargin;
    case Mark::RightMargin:
        return m_texts.RightMargin;
    case Mark::TopMargin:
        return m_texts.TopMargin;
    case Mark::BottomMargin:
        return m_texts.BottomMargin;
    case Mark::FirstIndent:
        return m_texts.FirstIndent;
    case Mark::LeftIndent:
        return m_texts.LeftIndent;
    case Mark::RightIndent:
        return m_texts.RightIndent;
    case Mark::None:
        break;
    }
    return {};
}

bool RichRuler::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int position
            = (m_orientation == Qt::Horizontal ? help->pos().x() : help->pos().y()) - offset();
        // The hint is empty away from the marks and for texts that were not set; either way a
        // tooltip still showing is hidden.
        const QString hint = hintOf(markAt(position));
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, this);
        // Reported as handled, so QWidget does not go on to show a tooltip of its own.
        return true;
    }
    return QWidget::event(event);
}

} // namespace platform
