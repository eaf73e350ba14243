#pragma once

#include <QImage>

namespace office {

// The 16-pixel pictures of the editor commands, drawn by the program.
enum class RVImage {
    None,
    Bold,
    Italic,
    Underline,
    StrikeOut,
    FontShrinkOnePoint,
    FontGrowOnePoint,
    FontColor,
    FontBackColor,
    Font,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    Bullets,
    Numbering,
    IndentDec,
    IndentInc,
    ParaColor,
    Paragraph,
    Spell,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    Hyperlink,
    Picture,
    Line,
    Symbol,
    QuickTable,
    InsertTable,
    RowAbove,
    RowBelow,
    ColLeft,
    ColRight,
    DeleteRows,
    DeleteCols,
    MergeCells,
    SplitCells,
    BorderLeft,
    BorderRight,
    BorderTop,
    BorderBottom,
    BorderAll,
    BorderNone,
    DeleteTable,
    TableProperties,
    FillColor,
    DocColor,
    Print,
    PrintPreview,
    PageSetup,
    New,
    Open,
    Save,
    Find,
    PageBreak,
    Count
};

// The normal picture: dark strokes with a light rim, so it reads on light and dark buttons.
QImage RVActionImage(RVImage image);
// The disabled picture derived from a normal one: grey and faded.
QImage DisabledImage(const QImage &normal);
// The hot (hovered) picture derived from a normal one: a little brighter.
QImage HotImage(const QImage &normal);

} // namespace office
