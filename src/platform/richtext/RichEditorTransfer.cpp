// The editor's traffic with the outside: RTF in and out with the hyperlink events, pastes and
// drops, the item-text event of typing, and live spelling.
#include "platform/richtext/RichEditor.h"

#include "platform/ClipboardFormats.h"
#include "platform/Cp1252.h"
#include "platform/Logging.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichClipboard.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/spell/TextEditAccess.h"

#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <cstring>

namespace platform {

void RichEditor::resizePicturesIn(int from, int to)
{
    QTextDocument &doc = m_document->textDocument();
    for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() < to; b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().objectType() != richprops::PictureObject || f.position() < from
                || f.position() >= to)
                continue;
            for (int i = 0; i < f.length(); ++i) {
                auto picture = f.charFormat().property(richprops::Picture).value<PictureInfo>();
                std::shared_ptr<const Graphic> graphic = picture.Graphic.graphic;
                if (!graphic)
                    continue;
                applyPictureResizer(graphic);
                if (graphic == picture.Graphic.graphic)
                    continue;
                picture.Graphic.graphic = std::move(graphic);
                QTextCursor c(&doc);
                c.setPosition(f.position() + i);
                c.setPosition(f.position() + i + 1, QTextCursor::KeepAnchor);
                QTextCharFormat changed;
                changed.setProperty(richprops::Picture, QVariant::fromValue(picture));
                c.mergeCharFormat(changed);
            }
        }
}

void RichEditor::adoptImported(int from, int to, int docFormat)
{
    QTextDocument &doc = m_document->textDocument();
    struct Run
    {
        int start;
        int length;
        QTextCharFormat format;
    };
    std::vector<Run> runs;
    for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() < to; b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.position() < from || f.position() >= to)
                continue;
            const QTextCharFormat cf = f.charFormat();
            const bool link = cf.isAnchor() && !cf.anchorHref().isEmpty();
            if (!cf.isImageFormat() && !link)
                continue;
            // A link whose text changes its look half-way is still one link.
            if (link && !cf.isImageFormat() && !runs.empty() && !runs.back().format.isImageFormat()
                && runs.back().format.anchorHref() == cf.anchorHref()
                && runs.back().start + runs.back().length == f.position()) {
                runs.back().length += f.length();
                continue;
            }
            runs.push_back({f.position(), f.length(), cf});
        }

    // In document order, so the event meets the links as a reader does. Positions stay: a
    // picture is one character before and after.
    for (const Run &run : runs) {
        if (run.format.isImageFormat())
            adoptPicture(run.start, run.length, run.format.toImageFormat(), docFormat);
        else
            adoptLink(run.start, run.length, run.format, docFormat);
    }
}

void RichEditor::adoptPicture(int start, int length, const QTextImageFormat &image, int docFormat)
{
    QTextDocument &doc = m_document->textDocument();
    const QVariant resource = doc.resource(QTextDocument::ImageResource, QUrl(image.name()));
    QImage pixels = resource.value<QImage>();
    if (pixels.isNull())
        pixels = resource.value<QPixmap>().toImage();
    std::shared_ptr<const Graphic> graphic = Graphic::fromImage(pixels);
    applyPictureResizer(graphic);
    PictureInfo picture;
    picture.Graphic.graphic = std::move(graphic);
    if (image.width() > 0 && image.height() > 0) {
        picture.Width = qRound(image.width());
        picture.Height = qRound(image.height());
    }
    std::string tag;
    std::string name;
    if (image.isAnchor() && !image.anchorHref().isEmpty()) {
        const std::string target = Cp1252::fromQString(image.anchorHref());
        tag = target;
        int styleNo = 0;
        if (OnReadHyperlink)
            OnReadHyperlink(target, {}, docFormat, styleNo, tag, name);
    }
    QTextCursor c(&doc);
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    c.insertText(QString(length, QChar::ObjectReplacementCharacter),
                 pictureFormat(picture, !tag.empty(), tag, name));
}

void RichEditor::adoptLink(int start, int length, const QTextCharFormat &own, int docFormat)
{
    const std::string target = Cp1252::fromQString(own.anchorHref());
    const int ownStyle = own.intProperty(richprops::StyleNo);
    int styleNo = ownStyle;
    std::string tag = target;
    std::string name;
    if (OnReadHyperlink)
        OnReadHyperlink(target, {}, docFormat, styleNo, tag, name);
    QTextCursor c(&m_document->textDocument());
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    QTextCharFormat link;
    link.setProperty(richprops::Tag, Cp1252::toQString(tag));
    link.setAnchor(true);
    link.setAnchorHref(Cp1252::toQString(tag));
    // Another style replaces the text's look; otherwise only the link's target changes.
    if (styleNo != ownStyle) {
        QTextCharFormat format
            = m_document->textFormat(m_document->styles().validTextStyle(styleNo), tag);
        format.merge(link);
        c.setCharFormat(format);
    } else {
        c.mergeCharFormat(link);
    }
}

bool RichEditor::loadRtf(std::string_view rtf)
{
    QTextDocument &doc = m_document->textDocument();
    if (!IsRtfText(rtf))
        return false;
    doc.setUndoRedoEnabled(false);
    m_document->clear();
    QTextCursor c(&doc);
    const bool read = ReadRtfIntoCursor(c, rtf);
    if (read)
        adoptImported(0, doc.characterCount(), rvlfRTF);
    doc.setUndoRedoEnabled(true);
    setModified(false);
    moveCursor(QTextCursor::Start);
    return read;
}

bool RichEditor::insertRtf(std::string_view rtf)
{
    if (isReadOnly() || !IsRtfText(rtf))
        return false;
    QTextDocument &doc = m_document->textDocument();
    QTextCursor c = textCursor();
    bool read = false;
    edit([&] {
        c.removeSelectedText();
        const int from = c.position();
        const int before = doc.characterCount();
        read = ReadRtfIntoCursor(c, rtf);
        if (read)
            adoptImported(from, from + doc.characterCount() - before, rvlfRTF);
    });
    setTextCursor(c);
    return read;
}

std::string RichEditor::saveRtf(bool selectionOnly)
{
    const RtfLinkHook links = [this](int position, QString &target, QString &extras) {
        if (!OnWriteHyperlink)
            return;
        // One character in: the item that begins there, not the one ending there.
        const ItemPosition at = itemPositionAt(position + 1);
        if (at.item < 0)
            return;
        std::string t = Cp1252::fromQString(target);
        std::string e = Cp1252::fromQString(extras);
        OnWriteHyperlink(at.part, at.item, rvsfRTF, t, e);
        target = Cp1252::toQString(t);
        extras = Cp1252::toQString(e);
    };
    if (selectionOnly)
        return WriteRtfSelection(textCursor(), links);
    return WriteRtf(m_document->textDocument(), links);
}

bool RichEditor::canInsertFromMimeData(const QMimeData *source) const
{
    return CanPasteAny(*source) || QTextEdit::canInsertFromMimeData(source);
}

QMimeData *RichEditor::createMimeDataFromSelection() const
{
    return CopySelection(*m_document, textCursor(), Options).release();
}

void RichEditor::insertFromMimeData(const QMimeData *source)
{
    // A drop asked its own handler already.
    if (!m_dropping && OnPaste) {
        bool doDefault = true;
        OnPaste(doDefault);
        if (!doDefault)
            return;
    }
    // The richest format offered, so styles, pictures and links arrive as items; what none
    // of the suite's formats holds the engine inserts itself.
    if (CanPasteAny(*source)) {
        PasteRichest(*this, *source);
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

void RichEditor::dropEvent(QDropEvent *event)
{
    if (OnDrop && event->mimeData()) {
        const bool fromHere = event->source() == this || event->source() == viewport();
        bool doDefault = true;
        OnDrop(*event->mimeData(), fromHere, doDefault);
        if (!doDefault) {
            event->ignore();
            return;
        }
    }
    m_dropping = true;
    QTextEdit::dropEvent(event);
    m_dropping = false;
}

RichEditor::EditedItem RichEditor::itemAtCaret() const
{
    EditedItem edited;
    if (!OnItemTextEdit)
        return edited;
    edited.at = caretPosition();
    const std::vector<RichItem> items = m_document->items(edited.at.part);
    edited.count = static_cast<int>(items.size());
    if (edited.at.item >= 0 && items[static_cast<std::size_t>(edited.at.item)].isText())
        edited.text = items[static_cast<std::size_t>(edited.at.item)].Text;
    else
        edited.at.item = -1;
    return edited;
}

void RichEditor::reportItemTextEdit(const EditedItem &before)
{
    if (!OnItemTextEdit || before.at.item < 0)
        return;
    const ItemPosition at = caretPosition();
    if (at.part.table != before.at.part.table || at.part.row != before.at.part.row
        || at.part.column != before.at.part.column || at.item != before.at.item)
        return;
    const std::vector<RichItem> items = m_document->items(at.part);
    // Typing that split or joined items changed no single item's text.
    if (static_cast<int>(items.size()) != before.count)
        return;
    const RichItem &item = items[static_cast<std::size_t>(at.item)];
    if (!item.isText() || item.Text == before.text)
        return;
    std::string tag = item.Tag;
    int styleNo = item.StyleNo;
    OnItemTextEdit(before.text, at.part, at.item, tag, styleNo);
    styleNo = m_document->styles().validTextStyle(styleNo);
    if (tag == item.Tag && styleNo == item.StyleNo)
        return;
    QTextCursor c(&m_document->textDocument());
    c.setPosition(item.Position);
    c.setPosition(item.Position + item.Length, QTextCursor::KeepAnchor);
    // Joined to the typing's undo step, so one undo takes back both.
    c.joinPreviousEditBlock();
    c.setCharFormat(m_document->textFormat(styleNo, tag));
    c.endEditBlock();
    updateCurrentStyles();
}

void RichEditor::contentsChanged(int, int removed, int added)
{
    if (removed == 0 && added == 0)
        return;
    if (!m_liveSpelling && liveSpellingMode == LiveSpellingMode::rvlspOnChange && OnSpellingCheck
        && !isReadOnly())
        startLiveSpelling();
}

spell::TextAccess &RichEditor::textAccess()
{
    if (!m_textAccess)
        m_textAccess = std::make_unique<spell::TextEditAccess>(this, [this](int position) {
            // The cursor after the word's first character carries that character's format.
            QTextCursor c(&m_document->textDocument());
            c.setPosition(position + 1);
            return m_document->styles().validTextStyle(
                c.charFormat().intProperty(richprops::StyleNo));
        });
    return *m_textAccess;
}

void RichEditor::startLiveSpelling()
{
    m_liveSpelling = true;
    textAccess().setLiveWordHook([this](const spell::TextWord &word, int styleNo) {
        bool misspelled = false;
        if (OnSpellingCheck)
            OnSpellingCheck(word.word, styleNo, misspelled);
        return misspelled;
    });
}

void RichEditor::clearLiveSpelling()
{
    m_liveSpelling = false;
    if (m_textAccess)
        m_textAccess->setLiveWordHook({});
}

} // namespace platform
