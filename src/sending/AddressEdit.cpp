#include "sending/AddressEdit.h"

#include "sending/EmailParser.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace office {

namespace {

// QLineEdit's cursor rectangle starts this far left of the cursor's x.
constexpr int kCursorRectLead = 5;

// A frame whose edges cover the pixel columns left and right - 1, rows top to bottom - 1.
void drawFrame(QPainter &painter, int left, int right, int top, int bottom)
{
    painter.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

// The whole text on one line, laid out as the line edit lays it out.
std::unique_ptr<QTextLayout> layOut(const QString &text, const QFont &font)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    layout->beginLayout();
    layout->createLine();
    layout->endLayout();
    return layout;
}

qreal lineX(const QTextLayout &layout, int index)
{
    const QTextLine line = layout.lineAt(0);
    return line.isValid() ? line.cursorToX(index) : 0;
}

// The separators and "@" are ASCII: one byte per UTF-16 unit keeps the positions of the text.
std::string spanText(const QString &text)
{
    std::string bytes(static_cast<std::size_t>(text.size()), 'x');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x80)
            bytes[static_cast<std::size_t>(i)] = static_cast<char>(unit);
    }
    return bytes;
}

// Line breaks, tabs and the Unicode spaces (no-break space from a web page or an HTML mail,
// thin and ideographic spaces): each would hide inside one address that no server delivers.
bool becomesBlank(QChar c)
{
    return c != QLatin1Char(' ') && c.isSpace();
}

} // namespace

// ---- TDCChoiceEdit -----------------------------------------------------------------------

TDCChoiceEdit::TDCChoiceEdit(QWidget *parent)
    : QLineEdit(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        if (m_painter != nullptr)
            m_painter->Update(TAddressEditPainter::TextChanged);
    });
    connect(this, &QLineEdit::textChanged, this, &TDCChoiceEdit::textEdited);
    // A moved caret may scroll the text, so caret and selection moves follow the view.
    connect(this, &QLineEdit::selectionChanged, this, &TDCChoiceEdit::followView);
    connect(this, &QLineEdit::cursorPositionChanged, this, &TDCChoiceEdit::followView);
}

void TDCChoiceEdit::setPainter(TAddressEditPainter *painter)
{
    m_settle.stop();
    m_painter = painter;
    if (m_painter != nullptr)
        m_painter->Update(TAddressEditPainter::TextChanged);
    update();
}

void TDCChoiceEdit::setAddressField()
{
    setMaxLength(std::numeric_limits<int>::max());
    setValidator(new TAddressLineValidator(this));
}

void TDCChoiceEdit::SettleMarks()
{
    if (m_painter != nullptr && m_painter->MarksPending()) {
        m_settle.stop();
        m_painter->Update(TAddressEditPainter::TextChanged);
    }
}

void TDCChoiceEdit::textEdited()
{
    if (m_painter == nullptr)
        return;
    m_painter->TextEdited();
    m_settle.start();
}

void TDCChoiceEdit::followView()
{
    if (m_painter != nullptr)
        m_painter->Update(TAddressEditPainter::FocusChanged);
}

int TDCChoiceEdit::caretX() const
{
    return cursorRect().x() + kCursorRectLead;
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
    followView();
}

void TDCChoiceEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    followView();
}

void TDCChoiceEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    followView();
}

void TDCChoiceEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    followView();
}

void TDCChoiceEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    // Another font moves every character: the text is laid out anew.
    if (event->type() == QEvent::FontChange && m_painter != nullptr) {
        m_settle.stop();
        m_painter->Update(TAddressEditPainter::TextChanged);
    }
}

// ---- TAddressLineValidator ----------------------------------------------------------------

QValidator::State TAddressLineValidator::validate(QString &input, int &pos) const
{
    // What cannot be seen cannot be checked: a soft hyphen or zero-width space between two
    // addresses separates them, inside one it goes.
    input = ResolveInvisibleCharacters(input, &pos);
    if (std::none_of(input.cbegin(), input.cend(), becomesBlank))
        return Acceptable;
    QString result;
    result.reserve(input.size());
    int newPos = pos;
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (!becomesBlank(input.at(i))) {
            result += input.at(i);
            continue;
        }
        const bool runGoesOn = i > 0 && becomesBlank(input.at(i - 1));
        if (!runGoesOn)
            result += QLatin1Char(' ');
        else if (i < pos)
            --newPos; // the caret stays behind the blank its run became
    }
    input = result;
    pos = newPos;
    return Acceptable;
}

// ---- TAddressEditPainter ------------------------------------------------------------------

TAddressEditPainter::TAddressEditPainter(QWidget *panel, TDCChoiceEdit *edit)
    : Edit(edit)
    , Panel(panel)
    , m_editColor(edit->palette().color(QPalette::Base))
{}

TAddressEditPainter::~TAddressEditPainter()
{
    if (Edit && m_hasBrush)
        showPlainBackground();
}

void TAddressEditPainter::parse()
{
    m_text = Edit->displayText();
    m_spans = AddressSpans(spanText(m_text));
    m_layout = layOut(m_text, Edit->font());
    m_pending = false;
}

int TAddressEditPainter::origin(const QTextLayout &layout) const
{
    return Edit->caretX() - qRound(lineX(layout, Edit->cursorPosition()));
}

int TAddressEditPainter::xOf(const QTextLayout &layout,
                             const QString &text,
                             int index,
                             int left) const
{
    if (index < text.size())
        return left + qRound(lineX(layout, index));
    const int last = left + qRound(lineX(layout, static_cast<int>(text.size()) - 1));
    const QFontMetrics metrics(Edit->font());
    const QString lastChar = text.right(1);
    return last + metrics.horizontalAdvance(QStringLiteral("w") + lastChar)
           - metrics.horizontalAdvance(QStringLiteral("w"));
}

QPoint TAddressEditPainter::CharPos(int index, const QString &text) const
{
    if (!Edit || (index == 0 && text.isEmpty()))
        return {0, 0};
    std::unique_ptr<QTextLayout> own;
    const QTextLayout *layout = m_layout.get();
    if (layout == nullptr || text != m_text || m_pending) {
        own = layOut(text, Edit->font());
        layout = own.get();
    }
    return {xOf(*layout, text, index, origin(*layout)), Edit->textTop()};
}

std::vector<TAddressSpanPos> TAddressEditPainter::SpanPositions() const
{
    std::vector<TAddressSpanPos> positions;
    if (!Edit || m_pending || m_layout == nullptr || m_spans.empty())
        return positions;
    const int left = origin(*m_layout);
    const int width = Edit->width();
    auto x1 = [&](std::size_t k) { return xOf(*m_layout, m_text, m_spans[k].first, left); };
    auto x2 = [&](std::size_t k) { return xOf(*m_layout, m_text, m_spans[k].second, left) + 2; };
    // The spans lie left to right: the first one reaching into view is found by halving, so
    // only the few in view get positions, however long the field.
    std::size_t low = 0;
    std::size_t high = m_spans.size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (x2(mid) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    for (std::size_t k = low; k < m_spans.size(); ++k) {
        const int begin = x1(k);
        if (begin - 2 >= width)
            break;
        positions.push_back({begin, x2(k), static_cast<int>(k)});
    }
    return positions;
}

void TAddressEditPainter::TextEdited()
{
    m_pending = true;
    if (Edit && m_hasBrush)
        showPlainBackground();
}

void TAddressEditPainter::showPlainBackground()
{
    m_hasBrush = false;
    m_positionKey.clear();
    QPalette palette = Edit->palette();
    palette.setBrush(QPalette::Base, m_editColor);
    Edit->setPalette(palette);
}

void TAddressEditPainter::Update(int mode, QPainter *painter)
{
    if (!Edit)
        return;
    if (mode == TextChanged) {
        parse();
        m_positionKey.clear();
    } else if (m_pending || m_layout == nullptr) {
        // Out of date: no red mark is drawn where its characters no longer are.
        if (mode == Painted && painter != nullptr && m_spans.empty()) {
            painter->setPen(QColor(Qt::blue));
            drawFrame(*painter, 0, Edit->width(), 0, Edit->height());
        }
        return;
    }
    const std::vector<TAddressSpanPos> spans = SpanPositions();

    if (mode == Painted) {
        if (painter == nullptr)
            return;
        painter->setBrush(Qt::NoBrush);
        const int height = Edit->height();
        if (m_spans.size() >= 2) {
            painter->setPen(QColor(Qt::red));
            for (const TAddressSpanPos &span : spans)
                drawFrame(*painter, span.X1 - (span.Index > 0 ? 1 : 0), span.X2, 0, height);
        } else if (m_spans.empty()) {
            painter->setPen(QColor(Qt::blue));
            drawFrame(*painter, 0, Edit->width(), 0, height);
        }
        return;
    }

    // The size and the span count lead the key, so it is never empty and a new size or a
    // new text always renews the background.
    std::string key = std::to_string(Edit->width()) + "x" + std::to_string(Edit->height()) + ":"
                      + std::to_string(m_spans.size()) + ":";
    for (const TAddressSpanPos &span : spans)
        key += std::to_string(span.X1) + "-" + std::to_string(span.X2) + "-";
    if (key != m_positionKey)
        renewBackground(spans, key);
}

void TAddressEditPainter::renewBackground(const std::vector<TAddressSpanPos> &spans,
                                          const std::string &key)
{
    Bitmap = QPixmap(qMax(1, Edit->width()), qMax(1, Edit->height()));
    Bitmap.fill(m_editColor);
    m_hasBrush = m_spans.size() >= 2;
    if (m_hasBrush) {
        // Frames reaching far above and below leave only their vertical edges in the bitmap.
        QPainter bitmapPainter(&Bitmap);
        bitmapPainter.setPen(QColor(Qt::red));
        for (const TAddressSpanPos &span : spans) {
            const int left = span.Index == 0 ? -100 : span.X1 - 2;
            drawFrame(bitmapPainter, left, span.X2 - 1, -100, 100);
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
