#include "sending/AddressEdit.h"

#include "platform/Cp1252.h"
#include "sending/EmailParser.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>

namespace office {

namespace {

// QLineEdit's cursor rectangle starts this far left of the cursor's x.
constexpr int kCursorRectLead = 5;

qreal layoutX(const QString &text, const QFont &font, int index)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid() ? line.cursorToX(index) : 0;
}

// A frame whose edges cover the pixel columns left and right - 1, rows top to bottom - 1.
void drawFrame(QPainter &painter, int left, int right, int top, int bottom)
{
    painter.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

} // namespace

TDCChoiceEdit::TDCChoiceEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // A moved cursor may scroll the text, so every caret or selection move renews the marks.
    connect(this, &QLineEdit::textChanged, this, &TDCChoiceEdit::update1);
    connect(this, &QLineEdit::selectionChanged, this, &TDCChoiceEdit::update1);
    connect(this, &QLineEdit::cursorPositionChanged, this, &TDCChoiceEdit::update1);
}

void TDCChoiceEdit::setPainter(TAddressEditPainter *painter)
{
    m_painter = painter;
    if (m_painter != nullptr)
        m_painter->Update(TAddressEditPainter::TextChanged);
    update();
}

void TDCChoiceEdit::update1()
{
    if (m_painter != nullptr)
        m_painter->Update(TAddressEditPainter::TextChanged);
}

int TDCChoiceEdit::characterX(int index) const
{
    const QString shown = displayText();
    const qreal cursorX = layoutX(shown, font(), cursorPosition());
    const int origin = cursorRect().x() + kCursorRectLead - qRound(cursorX);
    return origin + qRound(layoutX(shown, font(), index));
}

int TDCChoiceEdit::textTop() const
{
    return cursorRect().top();
}

void TDCChoiceEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (m_painter == nullptr)
        return;
    {
        QPainter painter(this);
        m_painter->Update(TAddressEditPainter::Painted, &painter);
    }
    // The line edit settles its horizontal scroll only while it paints; when that moved the
    // addresses, the background follows (a no-op while the positions stay).
    m_painter->Update(TAddressEditPainter::FocusChanged);
}

void TDCChoiceEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    update1();
}

void TDCChoiceEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (m_painter != nullptr)
        m_painter->Update(TAddressEditPainter::FocusChanged);
}

void TDCChoiceEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (m_painter != nullptr)
        m_painter->Update(TAddressEditPainter::FocusChanged);
}

void TDCChoiceEdit::keyPressEvent(QKeyEvent *event)
{
    QLineEdit::keyPressEvent(event);
    // Delete without a selection moves neither caret nor selection, yet the text changed.
    if (event->key() == Qt::Key_Delete)
        update1();
}

TAddressEditPainter::TAddressEditPainter(QWidget *panel, TDCChoiceEdit *edit)
    : Edit(edit)
    , Panel(panel)
    , m_editColor(edit->palette().color(QPalette::Base))
{}

TAddressEditPainter::~TAddressEditPainter()
{
    if (Edit && m_hasBrush) {
        QPalette palette = Edit->palette();
        palette.setBrush(QPalette::Base, m_editColor);
        Edit->setPalette(palette);
    }
}

QPoint TAddressEditPainter::CharPos(int index, const QString &text) const
{
    if (!Edit || (index == 0 && text.isEmpty()))
        return {0, 0};
    if (index < text.size())
        return {Edit->characterX(index), Edit->textTop()};
    const QPoint last(Edit->characterX(static_cast<int>(text.size()) - 1), Edit->textTop());
    const QFontMetrics metrics(Edit->font());
    const QString lastChar = text.right(1);
    const int width = metrics.horizontalAdvance(QStringLiteral("w") + lastChar)
                      - metrics.horizontalAdvance(QStringLiteral("w"));
    return last + QPoint(width, 0);
}

std::vector<TAddressSpanPos> TAddressEditPainter::SpanPositions() const
{
    std::vector<TAddressSpanPos> positions;
    if (!Edit)
        return positions;
    const QString text = Edit->displayText();
    for (const auto &[begin, end] : AddressSpans(platform::Cp1252::fromQString(text)))
        positions.push_back({CharPos(begin, text).x(), CharPos(end, text).x() + 2});
    return positions;
}

void TAddressEditPainter::Update(int mode, QPainter *painter)
{
    if (!Edit)
        return;
    if (mode == TextChanged)
        m_positionKey.clear();
    const std::vector<TAddressSpanPos> spans = SpanPositions();
    std::string key;
    for (const TAddressSpanPos &span : spans)
        key += std::to_string(span.X1) + "-" + std::to_string(span.X2) + "-";

    if (mode == Painted) {
        if (painter == nullptr)
            return;
        painter->setBrush(Qt::NoBrush);
        const int height = Edit->height();
        if (spans.size() >= 2) {
            painter->setPen(QColor(Qt::red));
            for (std::size_t k = 0; k < spans.size(); ++k) {
                const int left = spans[k].X1 - (k > 0 ? 1 : 0);
                drawFrame(*painter, left, spans[k].X2, 0, height);
            }
        } else if (spans.empty()) {
            painter->setPen(QColor(Qt::blue));
            drawFrame(*painter, 0, Edit->width(), 0, height);
        }
        return;
    }

    if (key == m_positionKey && !key.empty())
        return; // same marks: no needless repaint
    Bitmap = QPixmap(qMax(1, Edit->width()), qMax(1, Edit->height()));
    Bitmap.fill(m_editColor);
    m_hasBrush = spans.size() >= 2;
    if (m_hasBrush) {
        // Frames reaching far above and below leave only their vertical edges in the bitmap.
        QPainter bitmapPainter(&Bitmap);
        bitmapPainter.setPen(QColor(Qt::red));
        for (std::size_t k = 0; k < spans.size(); ++k) {
            const int left = k == 0 ? -100 : spans[k].X1 - 2;
            drawFrame(bitmapPainter, left, spans[k].X2 - 1, -100, 100);
        }
    }
    // The edit fills its background with this brush, so the lines lie under the text.
    QPalette palette = Edit->palette();
    palette.setBrush(QPalette::Base, m_hasBrush ? QBrush(Bitmap) : QBrush(m_editColor));
    Edit->setPalette(palette);
    ++m_redraws;
    Edit->update();
    m_positionKey = key;
}

} // namespace office
