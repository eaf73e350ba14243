/*
 * Renders menu captions that carry markup through Qt's rich-text document, and holds the one slot
 * for the renderer that the menus ask. Drawing and measuring share one preparation step, so both
 * lay the markup out with the same font, margin and link style. TMenuHtml works out whether the
 * item is enabled and hands the rest to the free functions, which build a fresh document for each
 * call and keep nothing between calls. Tag stripping is a separate character scanner that does not
 * use Qt.
 */
#include "ui/menus/MenuHtml.h"

#include "core/TextUtils.h"
#include "platform/text/Cp1252.h"
#include "ui/menus/MenuItems.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace widgets {

using platform::Rect;

namespace {

// Getter and setter share this one slot. As a function-local static it exists from its first use,
// even if another file's static initialiser installs the renderer.
std::shared_ptr<TAbstractMenuHtml> &rendererSlot()
{
    static std::shared_ptr<TAbstractMenuHtml> renderer;
    return renderer;
}

// The link colour of captions ($FF0000, blue).
constexpr platform::TColor kLinkColor = 0xFF0000;

// The caption as markup for Qt's rich text: line breaks of multi-line captions stay breaks.
QString captionMarkup(const std::string &text)
{
    QString html = platform::Cp1252::toQString(text);
    // The pair has to go first: replacing the single characters first would turn one "\r\n" into
    // two breaks.
    html.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    html.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    return html;
}

void prepare(QTextDocument &doc, const platform::Font &font, const std::string &text, int width)
{
    // Qt's default margin would move the text off the rectangle's corner and add to the measured
    // extent.
    doc.setDocumentMargin(0);
    doc.setDefaultFont(font.toQFont());
    // The style sheet must be in place before setHtml, because Qt applies it only to markup set
    // afterwards.
    doc.setDefaultStyleSheet(
        QStringLiteral("a { color: %1; }").arg(platform::toQColor(kLinkColor).name()));
    doc.setHtml(captionMarkup(text));
    doc.setTextWidth(width);
}

std::string wrapDisabled(std::string text, bool enabled)
{
    if (enabled)
        return text;
    return kDisabledCaptionOpen + text + kDisabledCaptionClose;
}

} // namespace

const std::shared_ptr<TAbstractMenuHtml> &MenuHtmlClass()
{
    return rendererSlot();
}

void SetMenuHtmlClass(std::shared_ptr<TAbstractMenuHtml> renderer)
{
    rendererSlot() = std::move(renderer);
}

void RemoveCaptionAmpersands(std::string &text)
{
    const std::size_t first = text.find('&');
    if (first == std::string::npos)
        return;
    // Only the first ampersand is examined, and its verdict holds for the whole text: "&Open"
    // becomes "Open". The length test comes first so that the index is in range.
    if (first + 2 < text.size() && text[first + 1] != ' ')
        core::ReplaceAllText(text, "&", "");
}

bool DrawHtmlCaption(
    platform::Canvas &canvas, bool enabled, std::string text, Rect &rect, bool selected, int)
{
    const QColor textColor = platform::toQColor(canvas.font().Color());
    const QColor backColor = platform::toQColor(canvas.brush().Color);
    text = wrapDisabled(std::move(text), enabled);
    RemoveCaptionAmpersands(text);
    QPainter *painter = canvas.painter();
    // Without a painter nothing is drawn, yet the answer stays true, so the caption still counts
    // as handled.
    if (!painter)
        return true;
    QTextDocument doc;
    // The minimum of 1 keeps a width limit in a collapsed rectangle; to Qt a text width of -1
    // means no wrapping at all.
    prepare(doc, canvas.font(), text, std::max(1, rect.Width()));
    if (selected) {
        // The highlight's text colour wins over the caption's own colours.
        QTextCursor all(&doc);
        all.select(QTextCursor::Document);
        // The merged format holds only a foreground, so bold and sizes survive. It also covers the
        // grey wrapper: a selected disabled caption takes the canvas text colour.
        QTextCharFormat colour;
        colour.setForeground(textColor);
        all.mergeCharFormat(colour);
    }
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, textColor);
    context.palette.setColor(QPalette::Base, backColor);
    context.palette.setColor(QPalette::Link, platform::toQColor(kLinkColor));
    // The clip is in document coordinates, which match the painter's only after the translate
    // below. Intersecting keeps a clip that the caller has already set.
    context.clip = QRectF(0, 0, rect.Width(), rect.Height());
    painter->save();
    painter->translate(rect.Left, rect.Top);
    painter->setClipRect(context.clip, Qt::IntersectClip);
    doc.documentLayout()->draw(painter, context);
    painter->restore();
    return true;
}

bool MeasureHtmlCaption(
    platform::Canvas &canvas, bool enabled, std::string text, Rect &rect, int maxWidth)
{
    text = wrapDisabled(std::move(text), enabled);
    QTextDocument doc;
    prepare(doc, canvas.font(), text, maxWidth > 0 ? maxWidth : 2000);
    const QSizeF size = doc.documentLayout()->documentSize();
    // Fractions round up so the last pixel row is not cut: top 10 and height 15.2 give bottom 26.
    rect.Bottom = rect.Top + static_cast<int>(std::ceil(size.height()));
    // idealWidth is the width the text really uses, so a short caption does not come out as wide
    // as the layout limit.
    rect.Right = rect.Left + static_cast<int>(std::ceil(doc.idealWidth()));
    return true;
}

bool TMenuHtml::DrawCaption(
    TMenuItem *item, platform::Canvas &canvas, Rect &rect, const std::string &text, bool selected)
{
    // A missing item counts as enabled, so its caption is not greyed.
    return DrawHtmlCaption(canvas, (item == nullptr || item->Enabled()), text, rect, selected, 0);
}

bool TMenuHtml::MeasureCaption(
    TMenuItem *item, platform::Canvas &canvas, Rect &rect, const std::string &text, int)
{
    return MeasureHtmlCaption(canvas, (item == nullptr || item->Enabled()), text, rect, 0);
}

// One pass with a small state machine: characters are copied only in the Text state, so a tag that
// is never closed drops the rest of the text.
std::string StripHtmlTags(std::string_view text)
{
    enum class State { Text, Tag, Quote, Escape, Comment };
    std::string result;
    State state = State::Text;
    char quote = '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (state) {
        case State::Text:
            if (c == '<')
                state = State::Tag;
            else
                result += c;
            break;
        case State::Tag:
            if (c == '>') {
                state = State::Text;
            } else if (i > 0 && text.substr(i - 1, 4) == "<!--") {
                state = State::Comment;
                // In "x<!--y" this runs with i at 2, on the "!"; adding 2 and the loop's own step
                // give 5, the "y".
                i += 2; // continues after "<!--"
            } else if (c == '"' || c == '\'') {
                // Inside a quoted attribute value a ">" does not end the tag, so the quote that
                // opened it is remembered.
                state = State::Quote;
                quote = c;
            }
            break;
        case State::Quote:
            if (c == quote)
                state = State::Tag;
            else if (c == '\\')
                state = State::Escape;
            break;
        case State::Escape:
            ++i; // the escaped character and the one after it
            state = State::Quote;
            break;
        case State::Comment:
            if (text.substr(i, 3) == "-->") {
                state = State::Text;
                i += 2;
            }
            break;
        }
    }
    return result;
}

} // namespace widgets
