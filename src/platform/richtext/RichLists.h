#pragma once

#include "platform/richtext/RichEditor.h"

#include <QString>
#include <QTextBlock>

#include <utility>
#include <vector>

class QPainter;

namespace platform {

// The list operations on the selected paragraphs of an editor, and the markers the paragraphs
// show: each level's counter and format string, counted per list style through the whole
// document. Each change is one undo step and is refused by a read-only editor.
class RichLists final
{
public:
    explicit RichLists(RichEditor &editor);

    // The list marker of a paragraph (ListNo -1: none).
    static ListMarker marker(const QTextBlock &block);
    // The paragraphs (table cells' included) and their marker texts, in document order.
    static std::vector<std::pair<QTextBlock, QString>> markers(const RichDocument &document);
    // Paints the markers of the paragraphs in the rectangle (document coordinates).
    static void paintMarkers(QPainter &painter, const RichDocument &document, const QRectF &area);
    // The same with the markers found before (a print copy paints many pages of one document).
    static void paintMarkers(QPainter &painter,
                             const RichDocument &document,
                             const std::vector<std::pair<QTextBlock, QString>> &markers,
                             const QRectF &area);
    // Which list styles paragraphs use, by list style number.
    static std::vector<bool> usedListStyles(const RichDocument &document);

    // The selected paragraphs (with no selection the caret's) join the list style at the
    // level (-1: each keeps its level, 0 for a paragraph in no list); the first one starts
    // counting at startFrom when useStartFrom is set. Without `recursive` paragraphs in table
    // cells other than the caret's stay as they are.
    bool applyListStyle(int listNo, int level, int startFrom, bool useStartFrom, bool recursive);
    // The selected paragraphs leave their lists and take the indents of the ordinary
    // paragraphs round the list (the one before it).
    bool removeLists(bool recursive);
    // Moves the selected list paragraphs one level down (+1) or up (-1).
    bool changeListLevels(int delta);

private:
    std::vector<QTextBlock> selectedBlocks(bool recursive) const;
    // The paragraph joins the list of the marker (none: leaves its list), in its own paragraph
    // style or the one given.
    void setMarker(const QTextBlock &block, const ListMarker &marker, int paraNo = -1);
    // The paragraph style a paragraph leaving its list takes: its own with the indents of the
    // text's ordinary paragraphs, so it no longer stands at the list's indent.
    int leavingParaStyle(const QTextBlock &block);

    RichEditor &m_editor;
};

} // namespace platform
