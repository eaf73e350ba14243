// The editor's traffic with the outside: RTF in and out with the hyperlink events, pastes and
// drops, the item-text event of typing, and live spelling.
#include "platform/richtext/RichEditor.h"

#include "platform/Logging.h"
#include "platform/desktop/ClipboardFormats.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichClipboard.h"
#include "platform/richtext/RichTextFiles.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/spell/TextEditAccess.h"
#include "platform/text/Cp1252.h"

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

// Visits the blocks that overlap the range from `from` up to but not including `to`, and offers
// each picture found there to applyPictureResizer. Where that hands back another graphic, the
// picture's format is rewritten in place, so no text position moves.
void RichEditor::resizePicturesIn(int from, int to)
{
    QTextDocument &doc = m_document->textDocument();
    // findBlock gives the block that holds `from`, which may begin before it. The position tests
    // on the fragment drop what lies outside the range.
    for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() < to; b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().objectType() != richprops::PictureObject || f.position() < from
                || f.position() >= to)
                continue;
            // Neighbouring pictures with equal formats form a single fragment, one character per
            // picture, so the characters are handled one at a time at f.position() + i.
            for (int i = 0; i < f.length(); ++i) {
                auto picture = f.charFormat().property(richprops::Picture).value<PictureInfo>();
                std::shared_ptr<const Graphic> graphic = picture.Graphic.graphic;
                if (!graphic)
                    continue;
                applyPictureResizer(graphic);
                // The same pointer back means nothing was resized, and skipping it avoids a
                // needless format change in the document.
                if (graphic == picture.Graphic.graphic)
                    continue;
                picture.Graphic.graphic = std::move(graphic);
                QTextCursor c(&doc);
                c.setPosition(f.position() + i);
                c.setPosition(f.position() + i + 1, QTextCursor::KeepAnchor);
                // The new format holds just the picture property. Merging it leaves the
                // character's other properties as they were.
                QTextCharFormat changed;
                changed.setProperty(richprops::Picture, QVariant::fromValue(picture));
                c.mergeCharFormat(changed);
            }
        }
}

bool RichEditor::loadRtf(std::string_view rtf)
{
    // Text that is not RTF is turned away before the document is touched, so the old content, the
    // undo list and the modified flag all survive that case.
    QTextDocument &doc = m_document->textDocument();
    if (!IsRtfText(rtf))
        return false;
    // The same import as a file's load: a new content, styles reused or added, one edit.
    ImportOptions options = EditorImportOptions(*this, rvlfRTF);
    // A whole document is read against styles number 0, whatever EditorImportOptions put there;
    // insertRtf keeps the values it gets.
    options.baseTextStyle = 0;
    options.baseParaStyle = 0;
    // Switching undo off also empties Qt's undo list, so after a load there is no way to step back
    // into the previous content.
    doc.setUndoRedoEnabled(false);
    const bool read = LoadRtf(*m_document, rtf, options);
    doc.setUndoRedoEnabled(true);
    setModified(false);
    moveCursor(QTextCursor::Start);
    return read;
}

bool RichEditor::insertRtf(std::string_view rtf)
{
    if (isReadOnly() || !IsRtfText(rtf))
        return false;
    const ImportOptions options = EditorImportOptions(*this, rvlfRTF);
    QTextCursor c = textCursor();
    bool read = false;
    // Removing the selection and inserting share one edit() call, so they belong to the same step.
    // The cursor `c` goes through both and then becomes the caret.
    edit([&] {
        c.removeSelectedText();
        read = InsertRtf(*m_document, c, rtf, options);
    });
    setTextCursor(c);
    return read;
}

std::string RichEditor::saveRtf(bool selectionOnly)
{
    // Called by the writer with a link's position, target and extras. Both strings are changed in
    // place, and without a handler they are written as they came.
    const RtfLinkHook links = [this](int position, QString &target, QString &extras) {
        if (!OnWriteHyperlink)
            return;
        // One character in: the item that begins there, not the one ending there.
        const ItemPosition at = itemPositionAt(position + 1);
        if (at.item < 0)
            return;
        // The handler works on Cp1252 byte strings, so target and extras are converted for it and
        // converted back afterwards.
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
    // Accepts the same two sources, in the same order, that insertFromMimeData tries.
    return CanPasteAny(*source) || QTextEdit::canInsertFromMimeData(source);
}

QMimeData *RichEditor::createMimeDataFromSelection() const
{
    // Qt takes ownership of the returned object, hence the release() from the smart pointer.
    return CopySelection(*m_document, textCursor(), Options).release();
}

void RichEditor::insertFromMimeData(const QMimeData *source)
{
    // A drop asked its own handler already.
    if (!m_dropping && OnPaste) {
        // Starts as true, so a handler that leaves the flag alone lets the paste go ahead.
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
    // Nothing lands in a read-only text, not even through the drop handler's own import.
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    if (OnDrop && event->mimeData()) {
        // Qt may name either the editor or its viewport as the source of a drag that began here,
        // so both count.
        const bool fromHere = event->source() == this || event->source() == viewport();
        bool doDefault = true;
        OnDrop(*event->mimeData(), fromHere, doDefault);
        if (!doDefault) {
            event->ignore();
            return;
        }
    }
    // QTextEdit::dropEvent inserts through insertFromMimeData, and the flag keeps OnPaste from
    // being asked there. It has to be cleared afterwards, or later pastes would bypass OnPaste
    // too.
    m_dropping = true;
    QTextEdit::dropEvent(event);
    m_dropping = false;
}

// Takes the snapshot that reportItemTextEdit later compares with: the item's place, its text, the
// paragraph number and the paragraph's item count. It must be taken before the edit.
RichEditor::EditedItem RichEditor::itemAtCaret() const
{
    EditedItem edited;
    if (!OnItemTextEdit)
        return edited;
    const int position = textCursor().position();
    edited.at = itemPositionAt(position);
    edited.paragraph = m_document->textDocument().findBlock(position).blockNumber();
    edited.paragraphItems = m_document->paragraphItemCount(position);
    const std::optional<RichItem> item = m_document->item(edited.at.part, edited.at.item);
    if (item && item->isText())
        edited.text = item->Text;
    else
        edited.at.item = -1;
    // An item number of -1, set when the caret is not on a text item, makes reportItemTextEdit
    // return at once.
    return edited;
}

// Compares the caret's item with the snapshot and raises OnItemTextEdit if the same item now has
// other text. Typing "d" after "abc" passes "abc" as the old text, while the document already
// holds "abcd". Enter moves the caret to another paragraph number, so no event is raised.
void RichEditor::reportItemTextEdit(const EditedItem &before)
{
    if (!OnItemTextEdit || before.at.item < 0)
        return;
    const int position = textCursor().position();
    const ItemPosition at = itemPositionAt(position);
    if (at.part.table != before.at.part.table || at.part.row != before.at.part.row
        || at.part.column != before.at.part.column || at.item != before.at.item)
        return;
    // Typing that split or joined items (or paragraphs) changed no single item's text.
    if (m_document->textDocument().findBlock(position).blockNumber() != before.paragraph
        || m_document->paragraphItemCount(position) != before.paragraphItems)
        return;
    const std::optional<RichItem> found = m_document->item(at.part, at.item);
    if (!found || !found->isText() || found->Text == before.text)
        return;
    const RichItem &item = *found;
    std::string tag = item.Tag;
    int styleNo = item.StyleNo;
    OnItemTextEdit(before.text, at.part, at.item, tag, styleNo);
    // The handler may have changed the style number, so it is brought into the style sheet's range
    // before it is compared and used.
    styleNo = m_document->styles().validTextStyle(styleNo);
    if (tag == item.Tag && styleNo == item.StyleNo)
        return;
    QTextCursor c(&m_document->textDocument());
    c.setPosition(item.Position);
    c.setPosition(item.Position + item.Length, QTextCursor::KeepAnchor);
    // Joined to the typing's undo step, so one undo takes back both.
    c.joinPreviousEditBlock();
    // Replaces the whole character format of the item, since style and tag are both carried by it.
    c.setCharFormat(m_document->textFormat(styleNo, tag));
    c.endEditBlock();
    updateCurrentStyles();
}

void RichEditor::contentsChanged(int, int removed, int added)
{
    // Dropped ahead of the early return, so this happens even for a report with nothing removed or
    // added.
    m_listMarkers.reset();
    if (removed == 0 && added == 0)
        return;
    // In on-change mode the first real edit starts live spelling. After that m_liveSpelling is set
    // and later edits skip this.
    if (!m_liveSpelling && liveSpellingMode == LiveSpellingMode::rvlspOnChange && OnSpellingCheck
        && !isReadOnly())
        startLiveSpelling();
}

spell::TextAccess &RichEditor::textAccess()
{
    // Created on first use and then kept, so the hook set by startLiveSpelling stays with the same
    // object.
    if (!m_textAccess)
        m_textAccess = std::make_unique<spell::TextEditAccess>(this, [this](int position) {
            // The cursor after the word's first character carries that character's format.
            QTextCursor c(&m_document->textDocument());
            c.setPosition(position + 1);
            // A character without a style property reads as 0, and validTextStyle maps the number
            // to one the sheet has.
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
        // The handler is looked up again for each word. If it has been removed since, the word
        // counts as correctly spelled.
        if (OnSpellingCheck)
            OnSpellingCheck(word.word, styleNo, misspelled);
        return misspelled;
    });
}

void RichEditor::clearLiveSpelling()
{
    // With the flag down, the next edit can start live spelling again when the mode is on-change.
    // The hook is emptied only if the access object exists, so none is created just to be cleared.
    m_liveSpelling = false;
    if (m_textAccess)
        m_textAccess->setLiveWordHook({});
}

} // namespace platform
