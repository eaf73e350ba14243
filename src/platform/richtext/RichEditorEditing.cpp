// The editor's editing operations: each one undo step (or part of the open group) and refused
// by a read-only editor.
#include "platform/richtext/RichEditor.h"

#include "platform/Logging.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichLists.h"
#include "platform/text/Cp1252.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <optional>

namespace platform {

namespace {

// Keeps a paragraph's page break where the user put it while an edit at a cursor splits the
// paragraph: the engine gives each new paragraph a copy of the split one's format, break
// included, and every paragraph after the break would begin a page of its own. The break stays
// with the paragraph's own text (with the first part when the paragraph is empty); the
// paragraphs the edit makes begin no page.
class PageBreakKeeper final
{
public:
    // Made once the selection is gone, before the edit.
    explicit PageBreakKeeper(const QTextCursor &at)
        : m_first(at.block().blockNumber())
    {
        const QTextBlock block = at.block();
        m_break = block.blockFormat().boolProperty(richprops::PageBreak);
        if (m_break && block.length() > 1) {
            // Moves along with the paragraph's first character when the edit inserts before it.
            m_text = QTextCursor(block);
        }
    }

    // After the edit, which ended at `end`.
    void done(const QTextCursor &end) const
    {
        if (!m_break)
            return;
        const QTextDocument *document = end.document();
        const int keeper = m_text.isNull() ? m_first : m_text.blockNumber();
        for (QTextBlock b = document->findBlockByNumber(m_first);
             b.isValid() && b.blockNumber() <= end.blockNumber();
             b = b.next()) {
            const bool keep = b.blockNumber() == keeper;
            if (b.blockFormat().boolProperty(richprops::PageBreak) == keep)
                continue;
            QTextBlockFormat f = b.blockFormat();
            setPageBreakBefore(f, keep);
            QTextCursor(b).setBlockFormat(f);
        }
    }

private:
    int m_first;
    bool m_break = false;
    QTextCursor m_text;
};

} // namespace

bool RichEditor::insertTextAsTyped(const QString &text)
{
    if (isReadOnly())
        return false;
    const EditedItem before = itemAtCaret();
    QTextCursor c = textCursor();
    edit([&] {
        c.removeSelectedText();
        const PageBreakKeeper breaks(c);
        c.insertText(text);
        breaks.done(c);
    });
    setTextCursor(c);
    reportItemTextEdit(before);
    return true;
}

bool RichEditor::breakParagraph()
{
    if (isReadOnly())
        return false;
    QTextCursor c = textCursor();
    // Return in an empty list item ends the list: the paragraph leaves it and no new item
    // follows, so a list is left by pressing Return twice.
    if (!c.hasSelection() && c.block().length() == 1 && RichLists::marker(c.block()).ListNo >= 0) {
        RichLists(*this).removeLists(false);
        ensureCursorVisible();
        return true;
    }
    edit([&] {
        c.removeSelectedText();
        const PageBreakKeeper breaks(c);
        // The new paragraph continues the paragraph's format and the typing style, whatever
        // the paragraph holds: the engine's own Return turns an empty paragraph's format back
        // to its default (no style number) and inserts nothing then.
        c.insertBlock(c.blockFormat(), c.charFormat());
        breaks.done(c);
    });
    setTextCursor(c);
    ensureCursorVisible();
    return true;
}

bool RichEditor::insertPicture(const std::string &name,
                               std::shared_ptr<const Graphic> graphic,
                               PictureVAlign valign,
                               bool hot,
                               const std::string &tag)
{
    if (isReadOnly() || !graphic)
        return false;
    applyPictureResizer(graphic);
    PictureInfo picture;
    picture.Graphic.graphic = std::move(graphic);
    picture.VAlign = valign;
    QTextCursor c = textCursor();
    int after = 0;
    edit([&] {
        c.removeSelectedText();
        ItemWriter w(*m_document, c);
        w.addPicture(picture, currentParaStyle(), false, hot, tag, name);
        after = w.position();
    });
    c.setPosition(after);
    setTextCursor(c);
    return true;
}

bool RichEditor::importPicture(const QString &location, int width, int height)
{
    if (!OnImportPicture)
        return false;
    std::shared_ptr<const Graphic> graphic;
    bool invalid = false;
    OnImportPicture(location, width, height, graphic, invalid);
    if (invalid || !graphic)
        return false;
    return insertPicture(
        Cp1252::fromQString(location), std::move(graphic), PictureVAlign::Baseline);
}

bool RichEditor::deleteSelection()
{
    if (isReadOnly())
        return false;
    QTextCursor c = textCursor();
    if (!c.hasSelection())
        return false;
    edit([&] { c.removeSelectedText(); });
    setTextCursor(c);
    return true;
}

bool RichEditor::insertLine(int width, TColor color, LineStyle style)
{
    if (isReadOnly())
        return false;
    QTextCursor c = textCursor();
    int after = 0;
    edit([&] {
        c.removeSelectedText();
        ItemWriter w(*m_document, c);
        w.addLine(LineInfo{color, std::max(1, width), style}, currentParaStyle());
        after = w.position();
    });
    c.setPosition(after);
    setTextCursor(c);
    return true;
}

bool RichEditor::insertPageBreak()
{
    if (isReadOnly())
        return false;
    QTextCursor c = textCursor();
    edit([&] {
        c.removeSelectedText();
        c.insertBlock();
        QTextBlockFormat f = c.blockFormat();
        setPageBreakBefore(f, true);
        c.setBlockFormat(f);
    });
    setTextCursor(c);
    return true;
}

bool RichEditor::setItemTag(const DocumentPart &part, int item, const std::string &tag)
{
    if (isReadOnly())
        return false;
    const std::optional<RichItem> found = m_document->item(part, item);
    if (!found)
        return false;
    const RichItem &it = *found;
    if (it.StyleNo == rvsTable) {
        QTextTableFormat f = it.Table->format();
        f.setProperty(richprops::Tag, Cp1252::toQString(tag));
        edit([&] { it.Table->setFormat(f); });
        return true;
    }
    QTextCursor c(&m_document->textDocument());
    c.setPosition(it.Position);
    c.setPosition(it.Position + it.Length, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setProperty(richprops::Tag, Cp1252::toQString(tag));
    if (c.charFormat().isAnchor() || it.StyleNo == rvsHotPicture)
        f.setAnchorHref(Cp1252::toQString(tag));
    edit([&] { c.mergeCharFormat(f); });
    return true;
}

void RichEditor::mergeItemFormat(int position, const QTextCharFormat &format)
{
    QTextCursor c(&m_document->textDocument());
    c.setPosition(position);
    c.setPosition(position + 1, QTextCursor::KeepAnchor);
    edit([&] { c.mergeCharFormat(format); });
}

template<typename Change>
bool RichEditor::changePicture(const DocumentPart &part, int item, Change &&change)
{
    if (isReadOnly())
        return false;
    const std::optional<RichItem> found = m_document->item(part, item);
    if (!found || !found->isPicture())
        return false;
    const RichItem &it = *found;
    PictureInfo picture = it.Picture;
    change(picture);
    QTextCharFormat f;
    f.setProperty(richprops::Picture, QVariant::fromValue(picture));
    f.setVerticalAlignment(pictureAlignment(picture.VAlign));
    mergeItemFormat(it.Position, f);
    return true;
}

bool RichEditor::setPictureSize(const DocumentPart &part, int item, int width, int height)
{
    return changePicture(part, item, [&](PictureInfo &p) {
        p.Width = std::max(0, width);
        p.Height = std::max(0, height);
    });
}

bool RichEditor::setPictureSpacing(const DocumentPart &part, int item, int spacing)
{
    return changePicture(part, item, [&](PictureInfo &p) { p.Spacing = std::max(0, spacing); });
}

bool RichEditor::setPictureVAlign(const DocumentPart &part, int item, PictureVAlign valign)
{
    return changePicture(part, item, [&](PictureInfo &p) { p.VAlign = valign; });
}

bool RichEditor::setPictureHot(const DocumentPart &part, int item, bool hot)
{
    if (isReadOnly())
        return false;
    const std::optional<RichItem> found = m_document->item(part, item);
    if (!found || !found->isPicture())
        return false;
    const RichItem &it = *found;
    QTextCharFormat f;
    f.setProperty(richprops::Hot, hot);
    // The click and hover code follow the anchor; a plain picture keeps its tag but no link.
    f.setAnchorHref(hot ? Cp1252::toQString(it.Tag) : QString());
    mergeItemFormat(it.Position, f);
    return true;
}

bool RichEditor::setLineProperties(const DocumentPart &part, int item, int width, TColor color)
{
    if (isReadOnly())
        return false;
    const std::optional<RichItem> found = m_document->item(part, item);
    if (!found || found->StyleNo != rvsBreak)
        return false;
    const RichItem &it = *found;
    LineInfo line = it.Line;
    line.Width = std::max(1, width);
    line.Color = color;
    QTextCharFormat f;
    f.setProperty(richprops::Line, QVariant::fromValue(line));
    mergeItemFormat(it.Position, f);
    return true;
}

bool RichEditor::setTableBackground(QTextTable *table, std::shared_ptr<const Graphic> graphic)
{
    if (isReadOnly() || table == nullptr || table->document() != &m_document->textDocument())
        return false;
    edit([&] { m_document->setTableBackground(table, std::move(graphic)); });
    return true;
}

bool RichEditor::removePageBreakBefore(const DocumentPart &part, int item)
{
    if (isReadOnly())
        return false;
    const std::optional<RichItem> found = m_document->item(part, item);
    if (!found || !found->PageBreakBefore)
        return false;
    const RichItem &it = *found;
    if (it.StyleNo == rvsTable) {
        QTextTableFormat f = it.Table->format();
        setPageBreakBefore(f, false);
        edit([&] { it.Table->setFormat(f); });
        return true;
    }
    QTextCursor c(&m_document->textDocument());
    c.setPosition(it.Position);
    QTextBlockFormat f = c.blockFormat();
    setPageBreakBefore(f, false);
    edit([&] { c.setBlockFormat(f); });
    return true;
}

bool RichEditor::replaceCurrentPicture(const std::string &name,
                                       std::shared_ptr<const Graphic> graphic,
                                       PictureVAlign valign,
                                       const std::string &tag)
{
    if (isReadOnly() || !graphic)
        return false;
    const ItemPosition at = caretPosition();
    const std::optional<RichItem> found = m_document->item(at.part, at.item);
    if (!found || !found->isPicture())
        return false;
    const RichItem &it = *found;
    PictureInfo picture = it.Picture;
    picture.Graphic.graphic = std::move(graphic);
    picture.VAlign = valign;
    QTextCharFormat f;
    f.setProperty(richprops::Picture, QVariant::fromValue(picture));
    f.setProperty(richprops::Name, Cp1252::toQString(name));
    f.setProperty(richprops::Tag, Cp1252::toQString(tag));
    f.setVerticalAlignment(pictureAlignment(valign));
    if (it.StyleNo == rvsHotPicture)
        f.setAnchorHref(Cp1252::toQString(tag));
    mergeItemFormat(it.Position, f);
    return true;
}

bool RichEditor::beginItemModify(const DocumentPart &part, int item)
{
    m_modifiedItem = -1;
    if (!m_document->item(part, item))
        return false;
    m_modifiedPart = part;
    m_modifiedTable = part.table;
    m_modifiedItem = item;
    return true;
}

bool RichEditor::endItemModify(const DocumentPart &part, int item)
{
    // The part's table may have gone with the change (a nested table deleted): then there
    // is nothing left to lay out.
    const bool same = m_modifiedItem >= 0 && item == m_modifiedItem
                      && part.table == m_modifiedPart.table && part.row == m_modifiedPart.row
                      && part.column == m_modifiedPart.column
                      && (part.table == nullptr || m_modifiedTable);
    m_modifiedItem = -1;
    if (!same)
        return false;
    // The change may have removed the item (deleting every row removes the table). A table
    // changes only through the engine, which lays out what each change touched: marking all
    // of it would lay out every cell's text anew, seconds for a large table.
    const std::optional<RichItem> it = m_document->item(part, item);
    if (it && it->StyleNo != rvsTable)
        m_document->textDocument().markContentsDirty(it->Position, std::max(1, it->Length));
    return true;
}

void RichEditor::reportChange()
{
    setModified(true);
    Q_EMIT changed();
}

bool RichEditor::insertTable(int rows, int columns, const TableProperties &properties)
{
    return insertTableItem(rows, columns, properties, {}) != nullptr;
}

QTextTable *RichEditor::insertTableItem(int rows,
                                        int columns,
                                        const TableProperties &properties,
                                        const std::string &name)
{
    if (isReadOnly() || rows < 1 || columns < 1)
        return nullptr;
    QTextTable *table = nullptr;
    QTextCursor c = textCursor();
    edit([&] {
        c.removeSelectedText();
        // The paragraph is split at the caret and the table goes between the halves.
        if (!c.atBlockStart()) {
            const PageBreakKeeper breaks(c);
            c.insertBlock();
            breaks.done(c);
            c.movePosition(QTextCursor::PreviousCharacter);
        }
        ItemWriter w(*m_document, c);
        table = w.addTable(rows, columns, properties, currentParaStyle(), {}, name);
    });
    // The user fills a new table next, as in every office program.
    if (table)
        setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    return table;
}

bool RichEditor::tabInTable(const QKeyEvent &event)
{
    const bool tab = event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab;
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (!tab || isReadOnly() || (modifiers & (Qt::AltModifier | Qt::MetaModifier)))
        return false;
    if (modifiers & Qt::ControlModifier) {
        // Tab moves between cells, so the tab character needs a key of its own.
        if (event.key() != Qt::Key_Tab || (modifiers & Qt::ShiftModifier))
            return false;
        return insertTextAsTyped(QStringLiteral("\t"));
    }
    const QTextCursor caret = textCursor();
    QTextTable *table = caret.currentTable();
    if (!table)
        return false;
    const QTextTableCell cell = table->cellAt(caret.position());
    const bool back = event.key() == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier);
    const auto isMain = [table](int r, int c) {
        const QTextTableCell at = table->cellAt(r, c);
        return at.row() == r && at.column() == c;
    };
    const int columns = table->columns();
    // Main cells in reading order, row by row, from the caret's cell on.
    int index = cell.row() * columns + cell.column();
    const int last = table->rows() * columns;
    do
        index += back ? -1 : 1;
    while (index >= 0 && index < last && !isMain(index / columns, index % columns));
    if (index < 0)
        return true; // the first cell: Shift+Tab stays
    if (index >= last) {
        // Tab in the last cell adds a row, as LibreOffice and Word do.
        edit([&] { table->insertRows(table->rows(), 1); });
        index = (table->rows() - 1) * columns;
    }
    setTextCursor(table->cellAt(index / columns, index % columns).firstCursorPosition());
    return true;
}

bool RichEditor::insertNative(std::string_view bytes)
{
    if (isReadOnly())
        return false;
    std::string error;
    QTextCursor c = textCursor();
    bool done = false;
    edit([&] {
        int from = 0;
        int before = 0;
        // A damaged stream must not take the selection with it: the selection goes only once
        // the stream has been read whole.
        done = InsertNative(*m_document, c, bytes, &error, [&] {
            c.removeSelectedText();
            from = c.position();
            before = m_document->textDocument().characterCount();
        });
        if (done)
            resizePicturesIn(from, from + m_document->textDocument().characterCount() - before);
    });
    if (!done)
        qCWarning(lcPlatform) << "Inserting a native document failed:" << error.c_str();
    return done;
}

bool RichEditor::findText(const QString &text, bool down, bool matchCase, bool wholeWord)
{
    if (text.isEmpty())
        return false;
    QTextDocument::FindFlags flags;
    if (!down)
        flags |= QTextDocument::FindBackward;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWord)
        flags |= QTextDocument::FindWholeWords;
    const QTextCursor found = m_document->textDocument().find(text, textCursor(), flags);
    if (found.isNull())
        return false;
    setTextCursor(found);
    ensureCursorVisible();
    return true;
}

} // namespace platform
