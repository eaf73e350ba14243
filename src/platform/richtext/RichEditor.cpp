/*
 * Shows a rich document through QTextEdit, paints what Qt leaves out, and turns keys and style
 * commands into undoable edits. The widget owns a RichDocument and displays its QTextDocument;
 * signals connected in the constructor keep the current style numbers, the soft page breaks and
 * the commands' states in step with it. Painting lets the base class draw the text first and lays
 * picture, decorations, markers and page break lines over it. Style conversions gather runs or
 * paragraphs, ask the nearest handler along the chain of cell editors for new style numbers, and
 * then apply the formats inside edit(), which makes them one undo step.
 */
#include "platform/richtext/RichEditor.h"

#include "platform/ClassRegistry.h"
#include "platform/Logging.h"
#include "platform/actions/Actions.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichLists.h"
#include "platform/richtext/RichPainter.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/spell/TextEditAccess.h"
#include "platform/text/Cp1252.h"

#include <QAbstractTextDocumentLayout>
#include <QAbstractUndoItem>
#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <map>

namespace platform {

namespace {

// The grid lines' pen of every editor of the program.
Qt::PenStyle s_gridLineStyle = Qt::DotLine;

// A run of text of one style within one paragraph, as a conversion meets it.
struct TextRun
{
    // Document positions, half open: the character at `end` is no longer part of the run.
    int start = 0;
    int end = 0;
    int styleNo = 0;
    // Invalid when the text carries no tag, which the conversion tells apart from a tag that is
    // set.
    QVariant tag;
    // These two say whether the run touches its paragraph's borders. A run cut off by the
    // selection, or one next to a picture, does not, and so it is not joined with the neighbouring
    // paragraph.
    bool startsBlock = false;
    bool endsBlock = false;
};

bool isObject(const QTextCharFormat &format)
{
    return format.objectType() != QTextFormat::NoObject;
}

// The text runs of [from, to), in document order; pictures and lines are no text.
void collectRuns(const QTextDocument &document, int from, int to, std::vector<TextRun> &out)
{
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        // The block's length counts its closing separator, so this is the separator's position. A
        // paragraph "abc" at position 10 has length 4 and ends at 13, and the next one begins at
        // 14.
        const int blockEnd = block.position() + block.length() - 1;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Fragments are clipped to the asked range; one that lies wholly outside gives start
            // >= end and is dropped.
            const int start = std::max(fragment.position(), from);
            const int end = std::min(fragment.position() + fragment.length(), to);
            if (start >= end)
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (isObject(format))
                continue;
            out.push_back({start,
                           end,
                           format.intProperty(richprops::StyleNo),
                           format.property(richprops::Tag),
                           start == block.position(),
                           end == blockEnd});
        }
    }
}

// The range of each selected cell of a cell block (a merged cell once).
std::vector<std::pair<int, int>> selectedCellRanges(const QTextCursor &cursor)
{
    // Stays empty when the cursor is in no table, and the conversion then finds no runs or
    // paragraphs to change.
    std::vector<std::pair<int, int>> ranges;
    QTextTable *table = cursor.currentTable();
    if (!table)
        return ranges;
    int firstRow = 0;
    int rows = 0;
    int firstColumn = 0;
    int columns = 0;
    cursor.selectedTableCells(&firstRow, &rows, &firstColumn, &columns);
    for (int r = firstRow; r < firstRow + rows; ++r)
        for (int c = firstColumn; c < firstColumn + columns; ++c) {
            // For a merged cell the table returns the same cell at every grid place it covers,
            // while row() and column() name its top left place. A cell merged over columns 1 and 2
            // is therefore taken at column 1 and skipped at column 2.
            const QTextTableCell cell = table->cellAt(r, c);
            if (!cell.isValid() || cell.row() != r || cell.column() != c)
                continue;
            ranges.emplace_back(cell.firstPosition(), cell.lastPosition());
        }
    return ranges;
}

// The ranges a conversion works on: the selected cells of a cell block, else the selection.
std::vector<std::pair<int, int>> selectedRanges(const QTextCursor &cursor)
{
    if (cursor.hasComplexSelection())
        return selectedCellRanges(cursor);
    // Without a selection both ends are the caret, which gives one empty range: no text run fits
    // in it, but the caret's paragraph is still found.
    return {{cursor.selectionStart(), cursor.selectionEnd()}};
}

// The first handler set on the link or above it.
template<typename Handler>
const Handler *findHandler(RichEditorLink &link, Handler RichEditorLink::*slot)
{
    // Goes from the given link outwards, so a handler on an inner cell hides those of the outer
    // cells and of the widget. The pointer returned is to the slot itself, not to a copy, and
    // lasts only as long as its link.
    for (RichEditorLink *l = &link; l; l = l->parentEditor())
        if (l->*slot)
            return &(l->*slot);
    return nullptr;
}

} // namespace

void applyPictureResizer(std::shared_ptr<const Graphic> &graphic)
{
    std::unique_ptr<QObject> instance = ClassRegistry::create(kPictureResizerClass);
    if (!instance)
        return;
    // PictureResizer is no QObject, so this casts across to the other base of the registered
    // class. The instance stays owned by the unique_ptr and goes when the function returns.
    auto *resizer = dynamic_cast<PictureResizer *>(instance.get());
    if (!resizer) {
        qCWarning(lcPlatform) << "The class registered as" << kPictureResizerClass
                              << "resizes no pictures";
        return;
    }
    // The resizer works on a second pointer: if it resets that one, the caller's graphic stays as
    // it was.
    std::shared_ptr<const Graphic> resized = graphic;
    resizer->resizePicture(resized);
    if (resized)
        graphic = std::move(resized);
}

RichEditor::RichEditor(QWidget *parent)
    : QTextEdit(parent)
    , m_document(std::make_unique<RichDocument>())
{
    // The base class shows the document but does not own it; m_document does.
    setDocument(&m_document->textDocument());
    // Documents are built without undo; what the user does here is undoable.
    m_document->textDocument().setUndoRedoEnabled(true);
    setAccessibleName(QStringLiteral("Text"));
    setCurrentCharFormat(m_document->textFormat(0));
    applyPaper();
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichEditor::updateCurrentStyles);
    // A caret move ends the open typing step, so the next character starts a new one. Moves made
    // by a typed key itself come with m_typingKey set and leave the step open.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        if (!m_typingKey)
            m_typing.open = false;
    });
    connect(this, &QTextEdit::currentCharFormatChanged, this, &RichEditor::updateCurrentStyles);
    connect(&m_document->textDocument(),
            &QTextDocument::contentsChange,
            this,
            &RichEditor::contentsChanged);
    // The commands' states follow the document, the caret and the selection: their idle update
    // runs after changes of these, not on the caret's blink.
    connect(this, &QTextEdit::textChanged, this, &TActionIdleUpdates::requestUpdate);
    connect(this, &QTextEdit::cursorPositionChanged, this, &TActionIdleUpdates::requestUpdate);
    connect(this, &QTextEdit::selectionChanged, this, &TActionIdleUpdates::requestUpdate);
    connect(this, &QTextEdit::undoAvailable, this, &TActionIdleUpdates::requestUpdate);
    connect(this, &QTextEdit::redoAvailable, this, &TActionIdleUpdates::requestUpdate);
    // A pagination's breaks belong to the content it saw.
    connect(&m_document->textDocument(), &QTextDocument::contentsChanged, this, [this] {
        // The test spares a repaint of the whole viewport on each change of a document that has no
        // soft breaks.
        if (!m_softPageBreaks.empty())
            setSoftPageBreaks({});
    });
}

void RichEditor::setSoftPageBreaks(std::vector<int> positions)
{
    m_softPageBreaks = std::move(positions);
    viewport()->update();
}

RichEditor::~RichEditor()
{
    // The group's step ends without a caret place: no undo follows.
    m_group.reset();
}

void RichEditor::setOptions(unsigned options)
{
    Options = options;
    // defaultTextOption() returns a copy, so the changed option has to be set back. Of the option
    // bits, the one for special characters is handed to the document here; paintEvent reads the
    // one for page breaks itself. Assigning Options directly would thus leave the special
    // characters as they are.
    QTextOption option = m_document->textDocument().defaultTextOption();
    auto flags = option.flags();
    flags.setFlag(QTextOption::ShowTabsAndSpaces, options & rvoShowSpecialCharacters);
    flags.setFlag(QTextOption::ShowLineAndParagraphSeparators, options & rvoShowSpecialCharacters);
    option.setFlags(flags);
    m_document->textDocument().setDefaultTextOption(option);
    viewport()->update();
}

void RichEditor::setMargins(const RVRect &margins)
{
    m_document->setMargins(margins);
}

void RichEditor::setBackgroundColor(TColor color)
{
    m_document->setColor(color);
    // The paper is a palette colour of the widget, worked out from the document's colour, so it is
    // renewed after the colour has changed.
    applyPaper();
}

// The undo step of a background change: the colour's frame format undoes itself, the rest of
// the background lives beside the text and is put back here.
class BackgroundChange final : public QAbstractUndoItem
{
public:
    // Everything one side of the change needs. Undo and redo are the same assignment, given a
    // different state.
    struct State
    {
        TColor color = clNone;
        GraphicRef picture;
        int style = 0;
    };
    BackgroundChange(RichEditor &editor, State before, State after)
        : m_editor(&editor)
        , m_before(std::move(before))
        , m_after(std::move(after))
    {}
    void undo() override { apply(m_before); }
    void redo() override { apply(m_after); }

private:
    void apply(const State &state)
    {
        if (!m_editor)
            return;
        RichDocument &document = m_editor->richDocument();
        // The fields are set directly instead of through setDocumentBackground, which would record
        // a new undo step in the middle of an undo.
        document.Color = state.color;
        document.BackgroundBitmap = state.picture;
        document.BackgroundStyle = state.style;
        m_editor->applyPaper();
        m_editor->viewport()->update();
    }
    QPointer<RichEditor> m_editor;
    State m_before;
    State m_after;
};

void RichEditor::setDocumentBackground(TColor color, const GraphicRef &picture, int style)
{
    if (isReadOnly())
        return;
    RichDocument &document = *m_document;
    // Taken before the edit, which overwrites these fields.
    BackgroundChange::State before{
        document.Color, document.BackgroundBitmap, document.BackgroundStyle};
    // Without a picture the placement is stored as 0, whatever was asked for: style 3 with an
    // empty picture becomes style 0. The edit and its redo both use this adjusted state, so they
    // end alike.
    BackgroundChange::State after{color, picture, picture.graphic ? style : 0};
    edit([&] {
        document.setColor(color);
        document.BackgroundBitmap = after.picture;
        document.BackgroundStyle = after.style;
        // The document's undo stack takes ownership of the item. It is appended inside the edit so
        // that it undoes together with the colour's frame format.
        document.textDocument().appendUndoItem(new BackgroundChange(*this, before, after));
    });
    document.textDocument().setModified(true);
    applyPaper();
    viewport()->update();
}

void RichEditor::paintBackgroundPicture(QPainter &painter)
{
    const Graphic *graphic = m_document->BackgroundBitmap.graphic.get();
    const int style = m_document->BackgroundStyle;
    // An image that is not null has a width and height above zero, which the remainders of the
    // tiled case rely on.
    if (!graphic || !graphic->isValid() || style <= 0 || graphic->image().isNull())
        return;
    const QImage &image = graphic->image();
    const QRect area = viewport()->rect();
    // The layout has filled the page with the paper colour and drawn the text on it: the
    // picture is multiplied in, so it shows on the paper and the text stays dark over it.
    painter.save();
    // Multiplying by white leaves the paper as it is, and black text stays black under any
    // picture. The mode has to be undone by restore(), as paintEvent goes on drawing with the same
    // painter.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    const QSize size = image.size();
    switch (style) {
    case 1: // stretched
        painter.drawImage(area, image);
        break;
    case 2: // tiled, fixed to the window
    case 3: // tiled, moving with the text
    {
        // The tile's offset is the scroll value modulo its size. Scrolled by 250 with tiles 100
        // wide, the origin is -50, and the drawing begins 50 pixels into the first tile, so the
        // pattern moves with the text.
        const QPoint origin = style == 3 ? QPoint(-(horizontalScrollBar()->value() % size.width()),
                                                  -(verticalScrollBar()->value() % size.height()))
                                         : QPoint();
        painter.drawTiledPixmap(area, QPixmap::fromImage(image), -origin);
        break;
    }
    // A picture larger than the window gets a negative offset and loses the same amount on both
    // sides: 1000 pixels in a window of 800 start at -100.
    case 4: // centred
        painter.drawImage(
            QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), image);
        break;
    // Styles 5 to 8 are the corners: top left, top right, bottom left, bottom right.
    case 5:
        painter.drawImage(QPoint(0, 0), image);
        break;
    case 6:
        painter.drawImage(QPoint(area.width() - size.width(), 0), image);
        break;
    case 7:
        painter.drawImage(QPoint(0, area.height() - size.height()), image);
        break;
    case 8:
        painter.drawImage(QPoint(area.width() - size.width(), area.height() - size.height()),
                          image);
        break;
    default:
        break;
    }
    painter.restore();
}

void RichEditor::applyPaper()
{
    const TColor color = m_document->Color;
    // The text colours of the style sheet come from the suite's colour table, so the paper
    // does too: under a dark desktop palette the window colour of Qt would put black text on
    // a dark ground. The caret takes the colour that stands out from the paper.
    const QColor paper = toQColor(color == clNone ? clWindow : color);
    QPalette p = palette();
    p.setColor(QPalette::Base, paper);
    // Lightness runs from 0 to 255. Navy (0, 0, 128) has 64 and gets a white caret; a white paper
    // gets a black one.
    p.setColor(QPalette::Text, paper.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black));
    setPalette(p);
}

bool RichEditor::modified() const
{
    return m_document->textDocument().isModified();
}

void RichEditor::setModified(bool modified)
{
    m_document->textDocument().setModified(modified);
}

void RichEditor::suspendRedraw()
{
    // Only the outermost call switches updates off, and only its counterpart switches them on
    // again. Each suspendRedraw needs one resumeRedraw, or the editor stays frozen.
    if (m_suspended++ == 0)
        setUpdatesEnabled(false);
}

void RichEditor::resumeRedraw()
{
    // A resume without a suspend is ignored, so the count does not fall below zero.
    if (m_suspended > 0 && --m_suspended == 0)
        setUpdatesEnabled(true);
}

void RichEditor::reformat()
{
    m_document->restyle();
    m_document->textDocument().markContentsDirty(0, m_document->textDocument().characterCount());
}

// Rounds to the nearest pixel: 9000 twips give 600 pixels. The window plays no part in it.
int RichEditor::pageTextWidth() const
{
    // At the 15 twips a pixel with which the RTF writer and reader count.
    return static_cast<int>(std::lround(PageTextTwips(m_document->textDocument()) / 15.0));
}

ItemPosition RichEditor::itemPositionAt(int position) const
{
    return m_document->itemPositionAt(position);
}

int RichEditor::charCountAt(const ItemPosition &at) const
{
    return m_document->charCountAt(at);
}

ItemPosition RichEditor::caretPosition() const
{
    return itemPositionAt(textCursor().position());
}

std::pair<ItemPosition, ItemPosition> RichEditor::selectionBounds() const
{
    const QTextCursor c = textCursor();
    return {itemPositionAt(c.selectionStart()), itemPositionAt(c.selectionEnd())};
}

QString RichEditor::selectedText() const
{
    // Paragraph ends as line breaks, as the commands compare and copy them.
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    return text;
}

void RichEditor::selectItem(const DocumentPart &part, int item)
{
    // An item that does not exist leaves caret and selection where they are.
    const std::optional<RichItem> it = m_document->item(part, item);
    if (!it)
        return;
    QTextCursor c = textCursor();
    c.setPosition(it->Position);
    // The anchor stays at the item's start and the caret ends up behind the item.
    c.setPosition(it->Position + it->Length, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void RichEditor::selectEverything()
{
    selectAll();
}

void RichEditor::caretToStart()
{
    moveCursor(QTextCursor::Start);
}

void RichEditor::caretToEnd()
{
    moveCursor(QTextCursor::End);
}

void RichEditor::setCaretCharCount(int count)
{
    QTextCursor c = textCursor();
    // characterCount() includes the last paragraph's separator, behind which no caret can stand.
    // "abc" counts 4 and allows 0 to 3; an empty document counts 1 and allows only 0.
    c.setPosition(std::clamp(count, 0, m_document->textDocument().characterCount() - 1));
    setTextCursor(c);
}

// Returns the innermost link for the caret, building the chain from the outermost cell inwards
// with each link as the parent of the next. A move to other cells discards the whole chain,
// including its handlers and any reference returned earlier, so place the caret first and set
// handlers afterwards.
RichEditorLink &RichEditor::caretEditor()
{
    const std::vector<DocumentPart> parts = m_document->cellsAt(textCursor().position());
    // The chain stays while the caret stays in the same cells, so handlers set on it hold.
    bool same = parts.size() == m_cellEditors.size();
    for (std::size_t i = 0; same && i < parts.size(); ++i) {
        const DocumentPart p = m_cellEditors[i]->part();
        same = p.table == parts[i].table && p.row == parts[i].row && p.column == parts[i].column;
    }
    if (!same) {
        m_cellEditors.clear();
        for (const DocumentPart &p : parts) {
            RichEditorLink &parent = m_cellEditors.empty() ? static_cast<RichEditorLink &>(*this)
                                                           : *m_cellEditors.back();
            m_cellEditors.push_back(std::make_unique<CellEditor>(*this, parent, p));
        }
    }
    if (m_cellEditors.empty())
        return *this;
    return *m_cellEditors.back();
}

int RichEditor::currentTextStyle() const
{
    // A format without a style number reads as 0; validTextStyle then settles which number of the
    // sheet is used.
    return m_document->styles().validTextStyle(
        textCursor().charFormat().intProperty(richprops::StyleNo));
}

int RichEditor::currentParaStyle() const
{
    return m_document->styles().validParaStyle(
        textCursor().blockFormat().intProperty(richprops::ParaNo));
}

void RichEditor::setCurrentTextStyle(int styleNo)
{
    setCurrentCharFormat(m_document->textFormat(styleNo));
    // Called directly so that the style is reported whether or not the format change raised a
    // signal. If it did, the remembered numbers keep the style from being reported twice.
    updateCurrentStyles();
}

// Several signals lead here, often for the same move, so the last numbers are remembered and a
// signal goes out only on a real change.
void RichEditor::updateCurrentStyles()
{
    const int text = currentTextStyle();
    const int para = currentParaStyle();
    if (text != m_lastTextStyle) {
        // Stored before the signal, so a slot that leads back here does not set it off again.
        m_lastTextStyle = text;
        Q_EMIT currentTextStyleChanged();
    }
    if (para != m_lastParaStyle) {
        m_lastParaStyle = para;
        Q_EMIT currentParaStyleChanged();
    }
}

const std::vector<std::pair<QTextBlock, QString>> &RichEditor::listMarkers()
{
    // A list style changed in place changes the markers' texts, not the content.
    const std::vector<ListStyle> &lists = m_document->styles().ListStyles;
    // While an edit block is open, Qt has not yet reported its changes, so the markers are found
    // anew on each call. The list styles are compared by value with the copy the markers were made
    // with. The reference returned holds until the next call that rebuilds the list.
    if (!m_listMarkers || m_document->editBlockOpen() || lists != m_markedLists) {
        m_listMarkers = RichLists::markers(*m_document);
        m_markedLists = lists;
    }
    return *m_listMarkers;
}

// The order matters: the base class fills the paper and draws the text, the picture is blended
// onto that, and decorations, grid lines and markers come on top, so the picture does not tint
// them.
void RichEditor::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    QPainter painter(viewport());
    paintBackgroundPicture(painter);
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    painter.save();
    // The decorations are drawn in document coordinates, so the painter is shifted and the exposed
    // rectangle moved the opposite way: scrolled down by 300, the window's top row is document row
    // 300. After restore() the page break lines use window coordinates again.
    painter.translate(-scroll);
    const QRectF area = QRectF(event->rect()).translated(scroll);
    // Only the stretch of a long text on the screen is looked at: the caret's blink repaints.
    richpaint::paintParagraphDecorations(painter, *m_document, area);
    richpaint::paintGridLines(painter, *m_document, area, s_gridLineStyle);
    RichLists::paintMarkers(painter, *m_document, listMarkers(), area);
    painter.restore();
    if (!(Options & rvoShowPageBreaks))
        return;
    // Qt shows no page breaks on screen: a dashed line above each paragraph that begins a page.
    painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DashLine));
    const QAbstractTextDocumentLayout *layout = m_document->textDocument().documentLayout();
    const int width = viewport()->width();
    const QRectF visible = QRectF(viewport()->rect()).translated(scroll);
    for (const QTextBlock &b : richpaint::paragraphsNear(*m_document, visible)) {
        if (!b.blockFormat().boolProperty(richprops::PageBreak))
            continue;
        const QRectF r = layout->blockBoundingRect(b).translated(-scroll);
        if (r.bottom() >= 0 && r.top() <= viewport()->height())
            painter.drawLine(QPointF(0, r.top()), QPointF(width, r.top()));
    }
    // Soft breaks, dotted, at the top of the line a printed page begins with.
    painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DotLine));
    for (int position : m_softPageBreaks) {
        const QTextBlock b = m_document->textDocument().findBlock(position);
        if (!b.isValid() || b.layout() == nullptr)
            continue;
        // The layout counts from the paragraph's start: position 120 in a paragraph that begins at
        // 100 is looked up as 20. Likewise line.y() is relative to the paragraph, hence the
        // block's top is added below. Without a valid line the break is drawn at the paragraph's
        // top.
        const QTextLine line = b.layout()->lineForTextPosition(position - b.position());
        const qreal top
            = layout->blockBoundingRect(b).top() + (line.isValid() ? line.y() : 0) - scroll.y();
        if (top >= 0 && top <= viewport()->height())
            painter.drawLine(QPointF(0, top), QPointF(width, top));
    }
}

Qt::PenStyle RichEditor::gridLineStyle()
{
    return s_gridLineStyle;
}

void RichEditor::setGridLineStyle(Qt::PenStyle style)
{
    s_gridLineStyle = style;
    // The style is shared by all editors, and a widget does not notice the change by itself, so
    // each one is repainted.
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *editor = qobject_cast<RichEditor *>(widget))
            editor->viewport()->update();
}

void RichEditor::hover(const QPoint &at)
{
    const std::string link = Cp1252::fromQString(anchorAt(at));
    // The mouse moves far more often than the link changes; marks and cursor shape are renewed
    // only when it does.
    if (link == m_hoveredLink)
        return;
    m_hoveredLink = link;
    QList<QTextEdit::ExtraSelection> marks;
    if (!link.empty()) {
        // The link's run in its hover colours (the style's, else the sheet's).
        QTextCursor c = cursorForPosition(at);
        QTextBlock block = c.block();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // The end is included because cursorForPosition gives the nearest gap between
            // characters. Over the right half of the last letter of a link at 5 with length 4 it
            // gives 9, which is also where the next fragment begins; the anchor test below then
            // passes over a neighbour that is no link.
            if (c.position() < f.position() || c.position() > f.position() + f.length())
                continue;
            if (!f.charFormat().isAnchor())
                continue;
            const int no = styles().validTextStyle(f.charFormat().intProperty(richprops::StyleNo));
            const TextStyle &style = styles().TextStyles[static_cast<std::size_t>(no)];
            const TColor color
                = style.HoverColor != clNone ? style.HoverColor : styles().HoverColor;
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(&m_document->textDocument());
            mark.cursor.setPosition(f.position());
            mark.cursor.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
            if (color != clNone)
                mark.format.setForeground(toQColor(color));
            if (style.HoverBackColor != clNone)
                mark.format.setBackground(toQColor(style.HoverBackColor));
            marks.append(mark);
            break;
        }
    }
    // Replaces the former marks, so an empty list removes the hover colours once the mouse has
    // left the link.
    setExtraSelections(marks);
    viewport()->setCursor(link.empty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
}

void RichEditor::mouseMoveEvent(QMouseEvent *event)
{
    hover(event->position().toPoint());
    QTextEdit::mouseMoveEvent(event);
}

void RichEditor::mousePressEvent(QMouseEvent *event)
{
    // Kept for mouseReleaseEvent, which tells a click from a drag by the distance.
    m_pressedAt = event->position().toPoint();
    QTextEdit::mousePressEvent(event);
}

void RichEditor::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    // Only a left release close to the press is a jump. With a drag distance of 10, a move by (3,
    // 4) counts 7 and still jumps, while (6, 4) counts 10 and does not.
    if (event->button() != Qt::LeftButton || !OnJump
        || (at - m_pressedAt).manhattanLength() >= QApplication::startDragDistance())
        return;
    const std::string link = Cp1252::fromQString(anchorAt(at));
    if (!link.empty())
        OnJump(link);
}

// The first taker wins: OnKeyDown, undo and redo, Tab in a table, Return, and then typing. Undo is
// caught before the base class sees it, so that it runs through undoOrRedo, which places the
// caret.
void RichEditor::keyPressEvent(QKeyEvent *event)
{
    if (OnKeyDown) {
        // The handler gets a copy of the key. Setting it to 0 swallows the event; any other value
        // has no effect, and the original event is handled.
        int key = event->key();
        OnKeyDown(key, event->modifiers());
        if (key == 0) {
            event->accept();
            return;
        }
    }
    if (!isReadOnly()
        && (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))) {
        undoOrRedo(event->matches(QKeySequence::Undo));
        event->accept();
        return;
    }
    if (tabInTable(*event)) {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::InsertParagraphSeparator) && !isReadOnly()) {
        breakParagraph();
        event->accept();
        return;
    }
    const TypedKind kind = isReadOnly() ? TypedKind::None : typedKind(*event);
    if (kind == TypedKind::None) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    // Typing into a watched item is one undo step with the tag or style its handler gives.
    const EditedItem before = itemAtCaret();
    typeKey(event, kind);
    reportItemTextEdit(before);
    typed(kind);
}

void RichEditor::applyStyleConversion(int userData)
{
    if (isReadOnly())
        return;
    const StyleConversionHandler *handler
        = findHandler(caretEditor(), &RichEditorLink::OnStyleConversion);
    if (!handler)
        return;
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        // Without a selection the typing style is converted. The variable is both input and
        // result, so a handler that sets nothing keeps the style.
        int styleNo = currentTextStyle();
        (*handler)(styleNo, userData, false, styleNo);
        setCurrentTextStyle(styleNo);
        return;
    }

    // All runs are collected before anything changes, since new formats can split or join
    // fragments. Character positions stay valid because formatting adds and removes no text.
    std::vector<TextRun> runs;
    for (const auto &[from, to] : selectedRanges(cursor))
        collectRuns(m_document->textDocument(), from, to, runs);
    // The handler is asked once per style, in the order the styles are met.
    std::map<int, int> converted;
    for (const TextRun &run : runs)
        if (converted.find(run.styleNo) == converted.end()) {
            // Starts as the present number, so a style the handler does not touch maps to itself.
            int newNo = run.styleNo;
            (*handler)(run.styleNo, userData, true, newNo);
            converted.emplace(run.styleNo, m_document->styles().validTextStyle(newNo));
        }

    edit([&] {
        QTextCursor c(&m_document->textDocument());
        std::size_t i = 0;
        while (i < runs.size()) {
            // Neighbouring paragraphs that end up alike change in one go.
            const int newNo = converted[runs[i].styleNo];
            // Joins whole paragraphs that get the same style and carry the same tag. With "ab" at
            // 0 to 2 and "cd" at 3 to 5, the second starts at 2 + 1, and one call formats 0 to 5,
            // separator included. An empty paragraph between them breaks the sequence, and a
            // picture at a border clears endsBlock or startsBlock, so its format is not
            // overwritten.
            std::size_t j = i + 1;
            while (j < runs.size() && runs[j - 1].endsBlock && runs[j].startsBlock
                   && runs[j].start == runs[j - 1].end + 1 && converted[runs[j].styleNo] == newNo
                   && runs[j].tag == runs[i].tag)
                ++j;
            // setCharFormat replaces the whole format, so the tag has to be put back. If the new
            // style is a link, its target is set from the tag as well.
            QTextCharFormat format = m_document->textFormat(newNo);
            if (runs[i].tag.isValid()) {
                format.setProperty(richprops::Tag, runs[i].tag);
                if (format.isAnchor())
                    format.setAnchorHref(runs[i].tag.toString());
            }
            c.setPosition(runs[i].start);
            c.setPosition(runs[j - 1].end, QTextCursor::KeepAnchor);
            c.setCharFormat(format);
            i = j;
        }
    });
    updateCurrentStyles();
}

void RichEditor::applyParaStyleConversion(int userData)
{
    if (isReadOnly())
        return;
    const ParaConversionHandler *handler
        = findHandler(caretEditor(), &RichEditorLink::OnParaStyleConversion);
    if (!handler)
        return;
    QTextDocument &doc = m_document->textDocument();
    std::vector<QTextBlock> blocks;
    // The comparison includes `to`, unlike the one for text runs: with a caret at 14 in a
    // paragraph that begins at 14, this is what finds the paragraph. A paragraph that begins
    // exactly at the selection's end is converted too.
    for (const auto &[from, to] : selectedRanges(textCursor()))
        for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() <= to; b = b.next())
            blocks.push_back(b);
    std::map<int, int> converted;
    // As with text styles, the handler is asked once for each paragraph style, before the edit
    // begins.
    for (const QTextBlock &b : blocks) {
        const int paraNo = b.blockFormat().intProperty(richprops::ParaNo);
        if (converted.find(paraNo) == converted.end()) {
            int newNo = paraNo;
            (*handler)(paraNo, userData, newNo);
            converted.emplace(paraNo, m_document->styles().validParaStyle(newNo));
        }
    }
    edit([&] {
        for (const QTextBlock &b : blocks) {
            // setBlockFormat replaces the whole format, so the page break and the list marker are
            // read from the old one and passed on; otherwise a new paragraph style would drop
            // both.
            const QTextBlockFormat old = b.blockFormat();
            QTextCursor c(b);
            c.setBlockFormat(
                m_document->paraFormat(converted[old.intProperty(richprops::ParaNo)],
                                       old.boolProperty(richprops::PageBreak),
                                       old.property(richprops::List).value<ListMarker>()));
        }
    });
    updateCurrentStyles();
}

} // namespace platform
