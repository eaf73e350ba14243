#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextListFormat>

#include <array>
#include <functional>
#include <vector>

class QTextList;
class QTextTable;

namespace platform::rtf {

// The character formats of the group being read, in RTF's own units.
struct CharState
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int font = -1;
    int halfPoints = 24;
    int foreground = 0;
    int background = 0;
    // 0 baseline, 1 superscript, 2 subscript.
    int vertical = 0;
    QString href;
    // A page-number field's result (see kRtfPageField), 0 for other text.
    int pageField = 0;

    bool operator==(const CharState &) const = default;
};

// The paragraph formats of the group being read, lengths in twips.
struct ParState
{
    Qt::Alignment alignment = Qt::AlignLeft;
    int left = 0;
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    bool inTable = false;
    // \pagebb: the paragraph begins a page.
    bool pageBreakBefore = false;
    // A list paragraph: the list's key (see RtfBuilder::setList) and its level.
    int list = 0;
    int level = 0;
};

// One cell of a table row definition: its right edge, how it is merged, its borders (left,
// top, right, bottom: width in twips or -1 for none, colour table index) and shading.
struct CellDef
{
    int right = 0;
    std::array<int, 4> border{-1, -1, -1, -1};
    std::array<int, 4> borderColor{};
    int shading = 0;
    bool mergeFirst = false;
    bool mergeNext = false;
    bool vmergeFirst = false;
    bool vmergeNext = false;
};

// Builds the document side of a read: text runs in their formats, paragraphs, page breaks,
// tables from RTF's flat rows, lists, pictures and link runs, all through one cursor.
class RtfBuilder final
{
public:
    RtfBuilder(const QTextCursor &cursor, bool wholeDocument, int maxTableCells);

    void setFonts(const QHash<int, QString> *fonts, int defaultFont);
    void setColors(const std::vector<QColor> *colors);
    // The font or colour table changed: formats made before are stale.
    void forgetFormats() { m_recentFormats.clear(); }
    // The list kinds of the list table, by list key; unknown keys keep their list text.
    void setListStyle(int key, int level, QTextListFormat::Style style);
    bool knowsList(int key, int level) const;

    void text(const QString &text, const CharState &chr, const ParState &par);
    void paragraph(const ParState &par);
    void lineBreak(const CharState &chr, const ParState &par);
    void pageBreak(const ParState &par);
    // \sect ends a section; the next one begins a new page unless its break kind (\sbk...,
    // which follows the \sect) says otherwise. The break is placed when content follows.
    void sectionEnds();
    void setSectionBreak(bool newPage);
    // A picture decoded from `data` (its name in the document derives from the data).
    void picture(const QImage &image,
                 QByteArrayView data,
                 QSizeF size,
                 const CharState &chr,
                 const ParState &par);
    void cell(const ParState &par);
    void row(const std::vector<CellDef> &cells);
    // How many rows the rest of the input may still end at most (its \row words): rows made
    // ahead of the text stay within it.
    void setRowsAhead(std::function<int()> rowsAhead) { m_rowsAhead = std::move(rowsAhead); }
    void setRowDefinition(const std::vector<CellDef> &cells);
    // List text (\listtext, \pntext) begins and ends: dropped at the paragraph's end when its
    // list is understood.
    void listTextBegins();
    void listTextEnds();
    void finish(const ParState &par);

private:
    // The format of a run, from a few recent ones: documents switch among a handful.
    QTextCharFormat charFormat(const CharState &chr);
    QTextCharFormat makeCharFormat(const CharState &chr) const;
    QTextBlockFormat blockFormat(const ParState &par) const;
    void enterTableIfNeeded(const ParState &par);
    void leaveTable();
    void endBlock(const ParState &par, bool startNext);
    void moveToCell(int row, int column);
    // Places the current row's cells on the table's column grid, adding the row's cell edges
    // that the grid lacks as columns (cells of earlier rows widened over them).
    void layOutRow();
    // The grid column whose right edge is at `right`, inserted when the grid has none there.
    int placeEdge(int right);
    void applyColumnWidths();
    void applyCellLook(int column, const CellDef &def);
    void applyPendingSection(const ParState &par);
    // Begins the paragraph after an ended one, once something goes into it.
    void ensureBlock();

    QTextCursor m_cursor;
    bool m_wholeDocument;
    std::vector<std::pair<CharState, QTextCharFormat>> m_recentFormats;
    const QHash<int, QString> *m_fonts = nullptr;
    int m_defaultFont = 0;
    const std::vector<QColor> *m_colors = nullptr;
    QHash<qint64, QTextListFormat::Style> m_listStyles;
    QHash<qint64, QTextList *> m_lists;
    // The block the cursor is in was begun by this read (not the target's own block).
    bool m_ownBlock = false;
    bool m_blockHasContent = false;
    bool m_pageBreakBlock = false;
    // A paragraph ended and the next one is not begun yet: a table or the end may follow.
    bool m_blockPending = false;
    // The paragraph formats of the last text read, for a last paragraph without \par.
    ParState m_lastPar;
    bool m_ownBlockBeforeTable = false;
    int m_listTextStart = -1;
    int m_listTextEnd = -1;

    bool m_sectionPending = false;
    bool m_sectionNewPage = false;

    QTextTable *m_table = nullptr;
    int m_cellsLeft;
    int m_row = 0;
    // Rows made in the engine's table, the current one and those made ahead of it.
    int m_tableRows = 0;
    std::function<int()> m_rowsAhead;
    bool m_rowDone = false;
    std::vector<CellDef> m_rowDef;
    // The table's columns by their right edges in twips, gathered from every row: office
    // programs write a merged heading as one wide cell above rows of narrower cells. Empty
    // for a table read without cell definitions.
    std::vector<int> m_edges;
    bool m_edgesChanged = false;
    qint64 m_splitWorkLeft = 20'000'000;
    // The current row's cells: the grid column each begins at and how many it covers.
    std::vector<std::pair<int, int>> m_rowCells;
    int m_cellIndex = 0;
    // Per grid column, the row where the running vertical merge began, or -1.
    std::vector<int> m_vmergeStart;
};

} // namespace platform::rtf
