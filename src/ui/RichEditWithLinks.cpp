/*
 * Gives the program a text edit that decides what a paste or drop may bring in, and builds a
 * link-aware edit on top of it. After a text change the document is searched for links and their
 * positions go into m_links; the cursor shape, the hit test and the click report all read that
 * list. The cue text is painted over the viewport and never enters the document. The loose
 * function at the end puts RTF from a stream in place of the selection.
 */
#include "ui/RichEditWithLinks.h"

#include "platform/files/Stream.h"
#include "platform/paint/Canvas.h"
#include "platform/richtext/RtfReader.h"
#include "platform/text/Cp1252.h"
#include "ui/Logging.h"
#include "ui/Luminance.h"

#include <QAbstractTextDocumentLayout>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <string>

namespace widgets {

namespace {

bool isImageOnly(const QMimeData *source)
{
    return source->hasImage() && !source->hasText() && !source->hasHtml();
}

// A mime set without its pictures: the text of a drop or paste still comes in when objects
// are not allowed.
QMimeData *withoutPictures(const QMimeData *source)
{
    // The caller owns the copy; insertFromMimeData holds it in a unique_ptr for the length of the
    // insert.
    auto *copy = new QMimeData;
    if (source->hasText())
        copy->setText(source->text());
    return copy;
}

// White space alone counts as blank, as does an empty string, so a few spaces or empty lines leave
// the cue text showing.
bool isBlank(const QString &text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

} // namespace

TOLECustomRichEdit::TOLECustomRichEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptDrops(m_oleDragDrop);
}

void TOLECustomRichEdit::setOLEDragDrop(bool value)
{
    m_oleDragDrop = value;
    setAcceptDrops(value);
}

void TOLECustomRichEdit::Clear()
{
    clear();
    document()->setModified(false);
}

bool TOLECustomRichEdit::canInsertFromMimeData(const QMimeData *source) const
{
    // A picture alone has no text to fall back on, so the setting decides; mixed content goes to
    // the base class, and insertFromMimeData sorts it out later.
    if (isImageOnly(source))
        return m_allowObjects;
    return QTextEdit::canInsertFromMimeData(source);
}

void TOLECustomRichEdit::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly())
        return;
    // Three outcomes: with objects off only the text is taken; a readable picture is inserted; an
    // unreadable one falls through to the base class with the whole source.
    if (source->hasImage()) {
        if (!m_allowObjects) {
            // Rich text may carry pictures too; only the plain text is taken then.
            if (source->hasText()) {
                const std::unique_ptr<QMimeData> plain(withoutPictures(source));
                QTextEdit::insertFromMimeData(plain.get());
            }
            return;
        }
        const QImage image = qvariant_cast<QImage>(source->imageData());
        if (!image.isNull()) {
            // One counter serves all edits of the process: the first picture gets number 1, the
            // next 2. A repeated name in one document would replace the earlier picture's
            // resource.
            static int s_pictureNo = 0;
            const QUrl name(QStringLiteral("picture://pasted/%1").arg(++s_pictureNo));
            document()->addResource(QTextDocument::ImageResource, name, image);
            QTextImageFormat format;
            format.setName(name.toString());
            format.setWidth(image.width());
            format.setHeight(image.height());
            textCursor().insertImage(format);
            ensureCursorVisible();
            return;
        }
        qCWarning(lcWidgets) << "Rich edit: a pasted picture could not be read; its text is taken";
    }
    // With objects off this is reached only when the source offers no picture of its own, so its
    // markup is searched. Case is ignored because HTML tags may be in capitals.
    if (!m_allowObjects && source->hasHtml()
        && source->html().contains(QLatin1String("<img"), Qt::CaseInsensitive)) {
        // Without objects a text with pictures comes in as its plain text.
        const std::unique_ptr<QMimeData> plain(withoutPictures(source));
        QTextEdit::insertFromMimeData(plain.get());
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

void TOLECustomRichEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (!m_oleDragDrop || !canInsertFromMimeData(event->mimeData())) {
        event->ignore();
        return;
    }
    QTextEdit::dragEnterEvent(event);
}

void TOLECustomRichEdit::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_oleDragDrop || !canInsertFromMimeData(event->mimeData())) {
        event->ignore();
        return;
    }
    QTextEdit::dragMoveEvent(event);
}

void TOLECustomRichEdit::dropEvent(QDropEvent *event)
{
    if (!m_oleDragDrop || !canInsertFromMimeData(event->mimeData())) {
        event->ignore();
        return;
    }
    QTextEdit::dropEvent(event);
}

TRichEditWithLinks::TRichEditWithLinks(QWidget *parent)
    : TOLECustomRichEdit(parent)
{
    // Tab moves on to the next control; Ctrl+Tab types a tab (keyPressEvent).
    setTabChangesFocus(true);
    // mouseMoveEvent picks the cursor only while no button is held, and such moves arrive only
    // with tracking on.
    setMouseTracking(true);
    connect(this, &QTextEdit::textChanged, this, &TRichEditWithLinks::textChangedHere);
}

void TRichEditWithLinks::setCueText(const QString &text)
{
    m_cueText = text;
    // textChangedHere skips this flag while there is no cue, so it may be stale. Without the
    // refresh a cue set on a filled edit would be painted over its text.
    m_hasText = !isBlank(toPlainText());
    viewport()->update();
}

QColor TRichEditWithLinks::CueColor() const
{
    const QColor control = palette().color(QPalette::Base);
    // Each channel is inverted, so a white base (255, 255, 255) gives black (0, 0, 0) before the
    // luminance step.
    const platform::TColor inverse
        = platform::RGBColor(255 - control.red(), 255 - control.green(), 255 - control.blue());
    return platform::toQColor(AdjustLuminance(inverse, 200));
}

int TRichEditWithLinks::LinkIndexAt(int position) const
{
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        const platform::TextLink &link = m_links[i];
        // The end is exclusive: a link with Start 10 and Length 5 covers 10 to 14, and 15 no
        // longer belongs to it.
        if (position >= link.Start && position < link.Start + link.Length)
            return static_cast<int>(i);
    }
    return -1;
}

void TRichEditWithLinks::textChangedHere()
{
    // The links are renewed whatever changed, since an edit can shift their positions. The blank
    // test needs a copy of the whole text and is made only when a cue exists.
    findLinks();
    if (!m_cueText.isEmpty()) {
        const bool hasText = !isBlank(toPlainText());
        if (hasText != m_hasText) {
            m_hasText = hasText;
            viewport()->update();
        }
    }
}

// The links are marks over the text, not formats in the document, so they neither enter the
// undo steps nor the RTF written from the text.
void TRichEditWithLinks::findLinks()
{
    std::vector<platform::TextLink> links;
    QList<QTextEdit::ExtraSelection> marks;
    QTextCharFormat linkFormat;
    linkFormat.setForeground(palette().color(QPalette::Link));
    linkFormat.setFontUnderline(true);
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (const platform::TextLink &found : platform::FindTextLinks(text)) {
            // FindTextLinks is given one block at a time and counts from its start: a find at 3 in
            // a block that begins at 20 becomes document position 23.
            const platform::TextLink link{block.position() + found.Start, found.Length};
            links.push_back(link);
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(document());
            mark.cursor.setPosition(static_cast<int>(link.Start));
            mark.cursor.setPosition(static_cast<int>(link.Start + link.Length),
                                    QTextCursor::KeepAnchor);
            mark.format = linkFormat;
            marks.push_back(mark);
        }
    }
    // Set again even when the links are the same: text typed at a mark's end has moved the
    // end of its cursor along.
    m_links = std::move(links);
    setExtraSelections(marks);
}

int TRichEditWithLinks::linkUnder(QPoint viewportPos) const
{
    // The layout knows nothing of scrolling: with the view scrolled down by 200, a point at 30
    // lies at 230 in the document.
    const QPoint documentPos(viewportPos.x() + horizontalScrollBar()->value(),
                             viewportPos.y() + verticalScrollBar()->value());
    const int position = document()->documentLayout()->hitTest(documentPos, Qt::ExactHit);
    if (position < 0)
        return -1;
    const int index = LinkIndexAt(position);
    if (index >= 0)
        return index;
    // A hit on the right half of a link's last character reports the position after it.
    const int before = LinkIndexAt(position - 1);
    if (before < 0)
        return -1;
    const platform::TextLink &link = m_links[static_cast<std::size_t>(before)];
    // For a link at 10 with Length 5, a hit at 15 misses, 14 finds the link, and its end 10 + 5
    // equals 15, so the link counts.
    return link.Start + link.Length == position ? before : -1;
}

void TRichEditWithLinks::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ControlModifier)) {
        if (!isReadOnly())
            textCursor().insertText(QStringLiteral("\t"));
        event->accept();
        return;
    }
    // The base class runs first, so the handler finds the caret already moved.
    TOLECustomRichEdit::keyPressEvent(event);
    const int key = event->key();
    if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End) && OnBlockKeyDown)
        OnBlockKeyDown(this, *event);
}

void TRichEditWithLinks::mouseMoveEvent(QMouseEvent *event)
{
    TOLECustomRichEdit::mouseMoveEvent(event);
    // With a button down the cursor is left alone, so selecting text across a link does not change
    // it.
    if (event->buttons() == Qt::NoButton)
        viewport()->setCursor(linkUnder(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor
                                                                          : Qt::IBeamCursor);
}

void TRichEditWithLinks::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class settles the selection first; a drag that ends on a link has selected text and
    // is not reported as a click.
    TOLECustomRichEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !OnHyperlinkClicked || textCursor().hasSelection())
        return;
    const int index = linkUnder(event->position().toPoint());
    if (index < 0)
        return;
    const platform::TextLink link = m_links[static_cast<std::size_t>(index)];
    const int cpMin = static_cast<int>(link.Start);
    const int cpMax = static_cast<int>(link.Start + link.Length);
    // A separate cursor reads the link's text, which leaves the user's caret and selection alone.
    QTextCursor range(document());
    range.setPosition(cpMin);
    range.setPosition(cpMax, QTextCursor::KeepAnchor);
    OnHyperlinkClicked(this, cpMin, cpMax, platform::Cp1252::fromQString(range.selectedText()));
}

void TRichEditWithLinks::paintEvent(QPaintEvent *event)
{
    TOLECustomRichEdit::paintEvent(event);
    if (m_cueText.isEmpty() || m_hasText)
        return;
    QPainter painter(viewport());
    QFont font(QString::fromLatin1(platform::DefaultFontName));
    font.setPointSize(9);
    painter.setFont(font);
    painter.setPen(CueColor());
    painter.drawText(viewport()->rect().adjusted(2, 2, 0, 0),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     m_cueText);
}

void TRichEditWithLinks::changeEvent(QEvent *event)
{
    TOLECustomRichEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // The link colour follows the palette.
        findLinks();
    }
}

bool StreamRtfIntoSelection(QTextEdit &edit, platform::Stream &stream)
{
    std::string rtf;
    try {
        const std::int64_t size = stream.size();
        if (stream.seek(0, platform::SeekOrigin::Begin) != 0) {
            qCWarning(lcWidgets) << "RTF into a rich edit: the stream cannot go to its start";
            return false;
        }
        rtf.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
        const std::int64_t got = stream.read(rtf.data(), static_cast<std::int64_t>(rtf.size()));
        // A short read trims the buffer: of 100 bytes asked for and 60 received, only those 60 go
        // on to the RTF reader, without 40 zero bytes behind them.
        rtf.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
    } catch (const platform::StreamError &e) {
        qCWarning(lcWidgets) << "RTF into a rich edit: the stream could not be read:" << e.what();
        return false;
    }
    // textCursor() returns a copy, so the edit's own caret moves only when setTextCursor hands it
    // back after a successful read.
    QTextCursor cursor = edit.textCursor();
    const bool read = platform::ReadRtfIntoCursor(cursor, rtf);
    if (read)
        edit.setTextCursor(cursor);
    return read;
}

} // namespace widgets
