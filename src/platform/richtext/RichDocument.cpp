/*
 * Keeps a rich document in a Qt text document whose formats carry style numbers and item data as
 * extra properties. textFormat() and paraFormat() turn a style number into a Qt format and cache
 * one per style; setStyles() and renumberStyles() go over the text so that formats, style sheet
 * and caches agree again. ItemWriter adds paragraphs, pictures, lines and tables at a cursor and
 * reuses empty place holder blocks. Tables and cells store their full settings in one property,
 * from which the engine's borders, widths and colours are derived. Paragraphs of the same list
 * style and level share a Qt list through m_lists.
 */
#include "platform/richtext/RichDocument.h"

#include "platform/richtext/RichItemIndex.h"
#include "platform/richtext/RichObjectPainter.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/richtext/RtfReader.h"
#include "platform/text/Cp1252.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>

#include <QTextTable>
#include <algorithm>

namespace platform {

namespace {

Qt::Alignment qtAlignment(ParaAlignment a)
{
    switch (a) {
    case ParaAlignment::Left:
        return Qt::AlignLeft;
    case ParaAlignment::Right:
        return Qt::AlignRight;
    case ParaAlignment::Center:
        return Qt::AlignHCenter;
    case ParaAlignment::Justify:
        return Qt::AlignJustify;
    }
    return Qt::AlignLeft;
}

QTextCharFormat makeTextFormat(const TextStyle &s, int number)
{
    QTextCharFormat f;
    f.setFontFamilies({Cp1252::toQString(s.FontName)});
    // A size of zero or less becomes 1 point, since a font needs a positive size.
    f.setFontPointSize(s.Size > 0 ? s.Size : 1);
    f.setFontWeight(s.Style & rvfsBoldBit ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.Style & rvfsItalicBit);
    f.setFontUnderline(s.Style & rvfsUnderlineBit);
    f.setFontStrikeOut(s.Style & rvfsStrikeOutBit);
    f.setFontOverline(s.StyleEx & rvfsOverline);
    f.setFontCapitalization(s.StyleEx & rvfsAllCaps ? QFont::AllUppercase : QFont::MixedCase);
    f.setForeground(toQColor(s.Color));
    if (s.BackColor != clNone)
        f.setBackground(toQColor(s.BackColor));
    if (s.VShift != 0)
        f.setBaselineOffset(s.VShift);
    // The stretch is a percentage. 100 is the normal width and needs no property, zero or less is
    // ignored, and more than 4000 is cut to 4000.
    if (s.CharScale != 100 && s.CharScale > 0)
        f.setFontStretch(qBound(1, s.CharScale, 4000));
    if (s.CharSpacing != 0) {
        // Without this type the engine would read the number as a percentage of the normal
        // spacing.
        f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        f.setFontLetterSpacing(s.CharSpacing);
    }
    if (s.Jump)
        f.setAnchor(true);
    // Besides naming the style, this property marks a cache entry as filled: textFormat() builds
    // the format whenever it is missing.
    f.setProperty(richprops::StyleNo, number);
    return f;
}

QTextBlockFormat makeParaFormat(const ParaStyle &s, int number)
{
    QTextBlockFormat f;
    // The border and the background's padding are drawn round the text, in room the margins
    // keep for them, so they never run into the paragraphs around.
    const bool border = s.Border.Style != BorderStyle::None;
    const bool background = s.Background.Color != clNone;
    // A side gets the larger of what the border and the background need, not their sum. A border 3
    // wide at offset 5 with a background offset of 2 adds 8; with that side of the border hidden,
    // 2 remain. The result is at least 0, so negative offsets cannot eat into the indents or
    // spacing.
    const auto room = [&](bool visible, int borderOffset, int backgroundOffset) {
        int r = border && visible ? borderOffset + s.Border.TotalWidth() : 0;
        if (background)
            r = std::max(r, backgroundOffset);
        return std::max(0, r);
    };
    const RVRect &bo = s.Border.BorderOffsets;
    const RVRect &go = s.Background.BorderOffsets;
    const RVBooleanRect &v = s.Border.VisibleBorders;
    f.setAlignment(qtAlignment(s.Alignment));
    f.setLeftMargin(s.LeftIndent + room(v.Left, bo.Left, go.Left));
    f.setRightMargin(s.RightIndent + room(v.Right, bo.Right, go.Right));
    f.setTextIndent(s.FirstIndent);
    f.setTopMargin(s.SpaceBefore + room(v.Top, bo.Top, go.Top));
    f.setBottomMargin(s.SpaceAfter + room(v.Bottom, bo.Bottom, go.Bottom));
    // The unit of LineSpacing depends on the type: 150 means 150 per cent for Percent, but a
    // distance or a height for the other three.
    switch (s.LineSpacingType) {
    case LineSpacingKind::Percent:
        f.setLineHeight(s.LineSpacing, QTextBlockFormat::ProportionalHeight);
        break;
    case LineSpacingKind::SpaceBetween:
        f.setLineHeight(s.LineSpacing, QTextBlockFormat::LineDistanceHeight);
        break;
    case LineSpacingKind::AtLeast:
        f.setLineHeight(s.LineSpacing, QTextBlockFormat::MinimumHeight);
        break;
    case LineSpacingKind::Exactly:
        f.setLineHeight(s.LineSpacing, QTextBlockFormat::FixedHeight);
        break;
    }
    f.setNonBreakableLines(s.Options & rvpaoNoWrap);
    // With an unspecified direction nothing is set, and Qt finds the direction from the text
    // itself.
    if (s.BiDiMode != TextDirection::Unspecified)
        f.setLayoutDirection(s.BiDiMode == TextDirection::RightToLeft ? Qt::RightToLeft
                                                                      : Qt::LeftToRight);
    if (s.Background.Color != clNone)
        f.setBackground(toQColor(s.Background.Color));
    if (!s.Tabs.empty()) {
        QList<QTextOption::Tab> tabs;
        for (const RVTabInfo &t : s.Tabs)
            tabs.append(QTextOption::Tab(t.Position,
                                         t.Align == TabAlign::Right    ? QTextOption::RightTab
                                         : t.Align == TabAlign::Center ? QTextOption::CenterTab
                                                                       : QTextOption::LeftTab));
        f.setTabPositions(tabs);
    }
    // ParaNo also tells paraFormat() that its cache entry is filled. ItemBlock marks a paragraph
    // made for an item, unlike the empty block after a table, whose format addTable() blanks.
    f.setProperty(richprops::ParaNo, number);
    f.setProperty(richprops::ItemBlock, true);
    return f;
}

QTextListFormat::Style qtListStyle(ListKind kind, int level)
{
    switch (kind) {
    case ListKind::Decimal:
        return QTextListFormat::ListDecimal;
    case ListKind::LowerAlpha:
        return QTextListFormat::ListLowerAlpha;
    case ListKind::UpperAlpha:
        return QTextListFormat::ListUpperAlpha;
    case ListKind::LowerRoman:
        return QTextListFormat::ListLowerRoman;
    case ListKind::UpperRoman:
        return QTextListFormat::ListUpperRoman;
    default:
        break;
    }
    // The shapes repeat every three levels: 0 is a disc, 1 a circle, 2 a square, 3 a disc again. A
    // negative level would index outside the array; applyList() clamps it beforehand.
    static constexpr QTextListFormat::Style bullets[]
        = {QTextListFormat::ListDisc, QTextListFormat::ListCircle, QTextListFormat::ListSquare};
    return bullets[level % 3];
}

} // namespace

RichDocument::RichDocument()
{
    // Gives the object a document from the start, because the other methods use m_document without
    // testing it.
    attach(std::make_unique<RichTextDocument>());
}

RichDocument::~RichDocument() = default;

QTextDocument &RichDocument::textDocument()
{
    return *m_document;
}

const QTextDocument &RichDocument::textDocument() const
{
    return *m_document;
}

// Takes ownership of a document and sets up what hangs on it: undo off, no engine margin, the
// painter for pictures and lines, the item index. It runs for the constructor's document and again
// for the one copy() brings, so any further setup tied to a document belongs here.
void RichDocument::attach(std::unique_ptr<RichTextDocument> document)
{
    m_document = std::move(document);
    m_document->setUndoRedoEnabled(false);
    // Margins are the document's own (setMargins), not the engine's default.
    m_document->setDocumentMargin(0);
    // Pictures and lines are single characters in the text, and the layout asks the handler
    // registered for their object type to measure and draw them. Handlers belong to one layout, so
    // each document needs its own registration.
    auto *painter = new RichObjectPainter(m_styles, m_document.get());
    m_document->documentLayout()->registerHandler(richprops::PictureObject, painter);
    m_document->documentLayout()->registerHandler(richprops::LineObject, painter);
    // The index works on one document and is therefore made anew with it. The connection below
    // holds a bare pointer to the index; it ends with the document, which is both its sender and
    // its context.
    m_index = std::make_unique<RichItemIndex>(*m_document, m_walkedParagraphs);
    // Connected before anyone else can connect: whoever reacts to a change may ask for items.
    QObject::connect(m_document.get(),
                     &QTextDocument::contentsChange,
                     m_document.get(),
                     [index = m_index.get()](int position, int, int) { index->changed(position); });
}

std::unique_ptr<RichDocument> RichDocument::copy() const
{
    auto out = std::make_unique<RichDocument>();
    // Assigned directly and not through setStyles(), because the copied formats already go with
    // these styles. m_lists is not copied, so the first list paragraph added to the copy for a
    // style and level starts a new Qt list.
    out->m_styles = m_styles;
    // The engine's copy keeps every format, frame and list; the object painter is the copy's.
    // Always one of ours (made here and by the constructor): its copy keeps lists linear.
    out->attach(m_document->copy());
    // setColor() is not needed, as the root frame copied with the text already has the background.
    out->Color = Color;
    out->BackgroundBitmap = BackgroundBitmap;
    out->BackgroundStyle = BackgroundStyle;
    out->DocProperties = DocProperties;
    return out;
}

void RichDocument::setStyles(StyleSheet styles)
{
    m_styles = std::move(styles);
    restyle();
}

// Rebuilds formats from the style numbers they carry. A paragraph keeps its page break, list
// marker, item mark and place in a list, a run of text its tag; the rest is replaced by what the
// style says, including formatting set directly. The caches are emptied first, since they hold
// formats made from the former styles.
void RichDocument::restyle()
{
    m_textFormats.clear();
    m_paraFormats.clear();
    QTextCursor c(m_document.get());
    // One edit block gathers all changes, so the document reports them together at the end instead
    // of one by one.
    c.beginEditBlock();
    for (QTextBlock b = m_document->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        if (bf.hasProperty(richprops::ParaNo)) {
            // setBlockFormat() replaces the whole format, so whatever has to survive is carried
            // over by hand in the lines that follow.
            QTextBlockFormat nf = paraFormat(bf.intProperty(richprops::ParaNo),
                                             bf.boolProperty(richprops::PageBreak),
                                             ListMarker());
            if (bf.hasProperty(richprops::List))
                nf.setProperty(richprops::List, bf.property(richprops::List));
            nf.setProperty(richprops::ItemBlock, bf.property(richprops::ItemBlock));
            // The block stays in its list.
            if (bf.objectIndex() >= 0)
                nf.setObjectIndex(bf.objectIndex());
            // A format already right is left alone: a long text just loaded would otherwise
            // be changed, and laid out, paragraph by paragraph.
            if (nf != bf) {
                c.setPosition(b.position());
                c.setBlockFormat(nf);
            }
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            // Objects are passed over: a plain text format would take away their object type and
            // data and leave a bare placeholder character. Text without a style number is left
            // alone too.
            const QTextCharFormat cf = fr.charFormat();
            if (cf.isImageFormat() || cf.objectType() >= QTextFormat::UserObject
                || !cf.hasProperty(richprops::StyleNo))
                continue;
            // The tag goes through textFormat() again, because a link's address is made from it
            // there.
            const QTextCharFormat nf
                = textFormat(cf.intProperty(richprops::StyleNo),
                             Cp1252::fromQString(cf.stringProperty(richprops::Tag)));
            if (nf == cf)
                continue;
            c.setPosition(fr.position());
            c.setPosition(fr.position() + fr.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(nf);
        }
    }
    c.endEditBlock();
}

namespace {

// The new number of a reference; `none` where the style is deleted or never existed.
int renumbered(const std::vector<int> &numbers, int old, int none)
{
    // With numbers {0, -1, 1}, old 2 becomes 1, old 1 was deleted and gives `none`, and old 5 lies
    // outside and gives `none` as well.
    if (old < 0 || old >= static_cast<int>(numbers.size()))
        return none;
    const int number = numbers[static_cast<std::size_t>(old)];
    return number >= 0 ? number : none;
}

// Puts each style at its new number and drops those with a negative one. Styles A, B, C with
// numbers {1, -1, 0} give {C, A}; a number nobody takes below the highest would leave a default
// style there. Styles past the end of `numbers` are dropped. The kept ones are moved out of
// `styles`, so the caller has to replace that vector with the result.
template<typename Style>
std::vector<Style> keptStyles(std::vector<Style> &styles, const std::vector<int> &numbers)
{
    std::vector<Style> kept;
    for (std::size_t i = 0; i < styles.size() && i < numbers.size(); ++i) {
        const int number = numbers[i];
        if (number < 0)
            continue;
        if (kept.size() <= static_cast<std::size_t>(number))
            kept.resize(static_cast<std::size_t>(number) + 1);
        kept[static_cast<std::size_t>(number)] = std::move(styles[i]);
    }
    return kept;
}

} // namespace

// `numbers` gives the new number for each old one, negative for a deleted style. The new sheet is
// built aside, the references in the text are collected and then written, and m_styles follows at
// the end. Paragraphs, text runs, tables and m_lists have to change together, because a number
// missed in one of them would name a different style.
void RichDocument::renumberStyles(const StyleRenumbering &numbers)
{
    StyleSheet sheet = m_styles;
    sheet.TextStyles = keptStyles(sheet.TextStyles, numbers.Text);
    sheet.ParaStyles = keptStyles(sheet.ParaStyles, numbers.Para);
    sheet.ListStyles = keptStyles(sheet.ListStyles, numbers.List);
    // Documents fall back on style 0, so it exists whatever the renumbering says.
    if (sheet.TextStyles.empty())
        sheet.TextStyles.resize(1);
    if (sheet.ParaStyles.empty())
        sheet.ParaStyles.resize(1);
    // NextStyleNo refers to a text style too. When that style is deleted it becomes -1, whereas
    // text in a deleted style falls back on 0.
    for (TextStyle &style : sheet.TextStyles)
        style.NextStyleNo = renumbered(numbers.Text, style.NextStyleNo, -1);

    // The changes are collected before any is made: a changed format can merge fragments
    // and so move the iterators on.
    struct CharChange
    {
        int from;
        int to;
        QTextCharFormat format;
    };
    std::vector<CharChange> chars;
    // Changes are noted by position. Only formats change and no characters are added or removed,
    // so the positions still hold when the changes are made.
    std::vector<std::pair<int, QTextCharFormat>> blockChars;
    std::vector<std::pair<int, QTextBlockFormat>> blocks;
    std::vector<QTextBlock> unlisted;
    for (QTextBlock b = m_document->begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat bf = b.blockFormat();
        if (bf.hasProperty(richprops::ParaNo) || bf.hasProperty(richprops::List)) {
            if (bf.hasProperty(richprops::ParaNo))
                bf.setProperty(richprops::ParaNo,
                               renumbered(numbers.Para, bf.intProperty(richprops::ParaNo), 0));
            if (bf.hasProperty(richprops::List)) {
                ListMarker marker = bf.property(richprops::List).value<ListMarker>();
                marker.ListNo = renumbered(numbers.List, marker.ListNo, -1);
                if (marker.ListNo >= 0) {
                    bf.setProperty(richprops::List, QVariant::fromValue(marker));
                } else {
                    // The list style is gone, so the paragraph loses its marker and has to leave
                    // its Qt list. Leaving changes the block's format, so it waits with the other
                    // changes.
                    bf.clearProperty(richprops::List);
                    if (b.textList())
                        unlisted.push_back(b);
                }
            }
            blocks.emplace_back(b.position(), bf);
        }
        // A block has a character format of its own, which addText() uses for the style of an
        // empty paragraph, so its number must change as well.
        QTextCharFormat bcf = b.charFormat();
        if (bcf.hasProperty(richprops::StyleNo)) {
            bcf.setProperty(richprops::StyleNo,
                            renumbered(numbers.Text, bcf.intProperty(richprops::StyleNo), 0));
            blockChars.emplace_back(b.position(), bcf);
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            QTextCharFormat cf = fr.charFormat();
            if (cf.objectType() >= QTextFormat::UserObject || !cf.hasProperty(richprops::StyleNo))
                continue;
            cf.setProperty(richprops::StyleNo,
                           renumbered(numbers.Text, cf.intProperty(richprops::StyleNo), 0));
            chars.push_back({fr.position(), fr.position() + fr.length(), cf});
        }
    }

    // Switching undo off also empties the undo stack, so no earlier step can bring back a format
    // with an old number. The former setting is restored once the changes are made.
    const bool undo = m_document->isUndoRedoEnabled();
    m_document->setUndoRedoEnabled(false);
    QTextCursor c(m_document.get());
    c.beginEditBlock();
    for (const QTextBlock &b : unlisted)
        b.textList()->remove(b);
    for (const auto &[position, format] : blocks) {
        c.setPosition(position);
        c.setBlockFormat(format);
    }
    for (const auto &[position, format] : blockChars) {
        c.setPosition(position);
        c.setBlockCharFormat(format);
    }
    for (const CharChange &change : chars) {
        c.setPosition(change.from);
        c.setPosition(change.to, QTextCursor::KeepAnchor);
        c.setCharFormat(change.format);
    }
    // Tables carry a paragraph number in their own format, which the walk over blocks does not
    // see. Each frame's children go onto the stack, so tables nested inside cells are reached too.
    std::vector<QTextFrame *> frames{m_document->rootFrame()};
    while (!frames.empty()) {
        QTextFrame *frame = frames.back();
        frames.pop_back();
        for (QTextFrame *child : frame->childFrames()) {
            frames.push_back(child);
            auto *table = qobject_cast<QTextTable *>(child);
            if (!table || !table->format().hasProperty(richprops::ParaNo))
                continue;
            QTextTableFormat tf = table->format();
            tf.setProperty(richprops::ParaNo,
                           renumbered(numbers.Para, tf.intProperty(richprops::ParaNo), 0));
            table->setFormat(tf);
        }
    }
    c.endEditBlock();
    m_document->setUndoRedoEnabled(undo);

    // The key is list style and level, and only the style part changes: if list style 3 becomes 1,
    // the entry (3, 0) moves to (1, 0). Entries of deleted styles are left out. Without this a
    // later applyList() could add paragraphs to another style's list.
    std::map<std::pair<int, int>, QPointer<QTextList>> lists;
    for (const auto &[key, list] : m_lists) {
        const int number = renumbered(numbers.List, key.first, -1);
        if (number >= 0)
            lists[{number, key.second}] = list;
    }
    m_lists = std::move(lists);
    // Each kept style looks as before, so the formats only change their numbers.
    m_styles = std::move(sheet);
    // The cached formats still carry the old numbers and stand at the old places.
    m_textFormats.clear();
    m_paraFormats.clear();
}

void RichDocument::clear()
{
    // The engine's clear also resets the root frame, which holds margins and background; the
    // page setup, header and footer an RTF load put there belong to the content.
    QTextFrameFormat root = m_document->rootFrame()->frameFormat();
    for (const int property : kRtfPageProperties)
        root.clearProperty(property);
    m_document->clear();
    m_document->rootFrame()->setFrameFormat(root);
    // The lists went with the text, so the next list paragraph starts a new one. The style sheet
    // is kept; reset() drops that as well.
    m_lists.clear();
}

void RichDocument::reset()
{
    // clear() puts the root frame's format back, so margins and colour can only be reset after it.
    // The new style sheet is assigned directly because no text is left to restyle, but the caches
    // still have to be emptied by hand.
    clear();
    m_styles = StyleSheet();
    m_textFormats.clear();
    m_paraFormats.clear();
    setMargins(RVRect());
    setColor(clNone);
    BackgroundBitmap = {};
    BackgroundStyle = 0;
    DocProperties.clear();
}

RVRect RichDocument::margins() const
{
    const QTextFrameFormat f = m_document->rootFrame()->frameFormat();
    // The engine stores margins as real numbers, so they are rounded to whole ones here.
    return RVRect{qRound(f.leftMargin()),
                  qRound(f.topMargin()),
                  qRound(f.rightMargin()),
                  qRound(f.bottomMargin())};
}

void RichDocument::setMargins(const RVRect &margins)
{
    QTextFrameFormat f = m_document->rootFrame()->frameFormat();
    f.setLeftMargin(margins.Left);
    f.setTopMargin(margins.Top);
    f.setRightMargin(margins.Right);
    f.setBottomMargin(margins.Bottom);
    m_document->rootFrame()->setFrameFormat(f);
}

void RichDocument::setColor(TColor color)
{
    // The member and the root frame's background change together. Writing to Color alone would not
    // alter what the engine paints.
    Color = color;
    QTextFrameFormat f = m_document->rootFrame()->frameFormat();
    if (color == clNone)
        f.clearBackground();
    else
        f.setBackground(toQColor(color));
    m_document->rootFrame()->setFrameFormat(f);
}

namespace {

// The engine has one background brush per table: the picture, when there is one, is tiled over
// the colour so that both stay visible where the picture is transparent.
void applyTableBackground(QTextTableFormat &f, TColor color)
{
    // The picture is read from `f` itself, so TableBackground must be set or cleared there before
    // the call. Without a usable picture only the colour counts, and clNone then removes the
    // brush.
    const auto picture = f.property(richprops::TableBackground).value<GraphicRef>().graphic;
    if (picture && picture->isValid() && !picture->image().isNull()) {
        QImage tile = picture->image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (color != clNone) {
            // The colour fills an image of the picture's size and the picture is drawn over it, so
            // a half-transparent pixel ends up as a mix of both. That image then serves as the
            // tile.
            QImage under(tile.size(), QImage::Format_ARGB32_Premultiplied);
            under.fill(toQColor(color));
            QPainter p(&under);
            p.drawImage(0, 0, tile);
            p.end();
            tile = under;
        }
        f.setBackground(QBrush(tile));
    } else if (color == clNone) {
        f.clearBackground();
    } else {
        f.setBackground(toQColor(color));
    }
}

} // namespace

std::shared_ptr<const Graphic> RichDocument::tableBackground(const QTextTable *table) const
{
    return table->format().property(richprops::TableBackground).value<GraphicRef>().graphic;
}

void RichDocument::setTableBackground(QTextTable *table, std::shared_ptr<const Graphic> graphic)
{
    QTextTableFormat f = table->format();
    if (graphic)
        f.setProperty(richprops::TableBackground,
                      QVariant::fromValue(GraphicRef{std::move(graphic)}));
    else
        f.clearProperty(richprops::TableBackground);
    // The colour comes from the stored table properties, so setting or removing the picture leaves
    // it in force.
    applyTableBackground(f, tableProperties(table).Color);
    table->setFormat(f);
}

TableProperties RichDocument::tableProperties(const QTextTable *table) const
{
    return table->format().property(richprops::Table).value<TableProperties>();
}

void RichDocument::setTableProperties(QTextTable *table, const TableProperties &p)
{
    // Starting from the present format keeps what `p` does not cover, such as the background
    // picture and the paragraph number. The whole of `p` is stored beside the engine's own
    // settings, so tableProperties() also returns values like CellBorderWidth that set nothing on
    // the table here.
    QTextTableFormat f = table->format();
    f.setProperty(richprops::Table, QVariant::fromValue(p));
    f.setBorder(p.BorderWidth);
    f.setBorderBrush(toQColor(p.BorderColor));
    f.setBorderStyle(p.BorderWidth > 0 ? QTextFrameFormat::BorderStyle_Solid
                                       : QTextFrameFormat::BorderStyle_None);
    f.setCellSpacing(p.CellHSpacing);
    f.setCellPadding(p.CellPadding);
    f.setPadding(p.BorderHSpacing);
    f.setHeaderRowCount(p.HeadingRowCount);
    applyTableBackground(f, p.Color);
    // The sign selects the unit: -50 is 50 per cent, -120 is cut to 100 per cent, 300 is a fixed
    // width, and 0 leaves the width to the engine.
    if (p.BestWidth < 0)
        f.setWidth(QTextLength(QTextLength::PercentageLength, qMin(-p.BestWidth, 100)));
    else if (p.BestWidth > 0)
        f.setWidth(QTextLength(QTextLength::FixedLength, p.BestWidth));
    else
        f.setWidth(QTextLength());
    table->setFormat(f);
}

CellProperties RichDocument::cellProperties(const QTextTable *table, int row, int column) const
{
    // cellAt() returns a merged cell for each position it covers, so a covered position reports
    // the settings of the whole cell. Outside the table the defaults come back.
    const QTextTableCell cell = table->cellAt(row, column);
    if (!cell.isValid())
        return {};
    return cell.format().property(richprops::Cell).value<CellProperties>();
}

void RichDocument::setCellProperties(QTextTable *table,
                                     int row,
                                     int column,
                                     const CellProperties &p)
{
    QTextTableCell cell = table->cellAt(row, column);
    if (!cell.isValid())
        return;
    QTextTableCellFormat f = cell.format().toTableCellFormat();
    f.setProperty(richprops::Cell, QVariant::fromValue(p));
    if (p.Color == clNone)
        f.clearBackground();
    else
        f.setBackground(toQColor(p.Color));
    switch (p.VAlign) {
    case CellVAlign::Top:
        f.setVerticalAlignment(QTextCharFormat::AlignTop);
        break;
    case CellVAlign::Middle:
        f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        break;
    case CellVAlign::Bottom:
        f.setVerticalAlignment(QTextCharFormat::AlignBottom);
        break;
    case CellVAlign::Default:
        f.setVerticalAlignment(QTextCharFormat::AlignNormal);
        break;
    }
    // The table's line width and colour are read now and written into the cell. A later
    // setTableProperties() does not reach the cells, so those that rely on the table's values need
    // this call again.
    const TableProperties tp = tableProperties(table);
    // The cell's own lines, also in a table without a border of its own; a side of its own
    // width or colour keeps it beside the table's.
    const bool visible[] = {p.VisibleBorders.Left,
                            p.VisibleBorders.Top,
                            p.VisibleBorders.Right,
                            p.VisibleBorders.Bottom};
    // The arrays here and the SideWidths and SideColors of `p` are read with one index, so all
    // must keep the order left, top, right, bottom.
    static constexpr QTextFormat::Property widths[] = {QTextFormat::TableCellLeftBorder,
                                                       QTextFormat::TableCellTopBorder,
                                                       QTextFormat::TableCellRightBorder,
                                                       QTextFormat::TableCellBottomBorder};
    static constexpr QTextFormat::Property brushes[] = {QTextFormat::TableCellLeftBorderBrush,
                                                        QTextFormat::TableCellTopBorderBrush,
                                                        QTextFormat::TableCellRightBorderBrush,
                                                        QTextFormat::TableCellBottomBorderBrush};
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    for (std::size_t side = 0; side < 4; ++side) {
        const int own = p.SideWidths[side];
        const qreal width = own >= 0 ? own / 15.0 : tp.CellBorderWidth;
        f.setProperty(widths[side], visible[side] ? width : 0.0);
        const TColor color = p.SideColors[side] != clNone ? p.SideColors[side] : tp.CellBorderColor;
        f.setProperty(brushes[side], QBrush(toQColor(color)));
    }
    cell.setFormat(f);
}

bool RichDocument::isMainCell(const QTextTable *table, int row, int column) const
{
    const QTextTableCell cell = table->cellAt(row, column);
    // cellAt() reports a merged cell under its top-left position. If the cell at (0, 0) spans two
    // columns, asking for (0, 1) returns column 0, so (0, 1) is not a main cell.
    return cell.isValid() && cell.row() == row && cell.column() == column;
}

std::pair<int, int> RichDocument::cellSpan(const QTextTable *table, int row, int column) const
{
    const QTextTableCell cell = table->cellAt(row, column);
    // A real cell spans at least one row and column, so {0, 0} can only mean a position outside
    // the table. A covered position gives the span of the cell that covers it.
    if (!cell.isValid())
        return {0, 0};
    return {cell.rowSpan(), cell.columnSpan()};
}

QTextCharFormat RichDocument::textFormat(int styleNo, const std::string &tag)
{
    styleNo = m_styles.validTextStyle(styleNo);
    // The cache has one entry per text style, filled on first use. A style altered while their
    // number stays the same goes unnoticed here, which is why each change of the sheet must also
    // empty the caches, as restyle() does.
    if (m_textFormats.size() != m_styles.TextStyles.size())
        m_textFormats.resize(m_styles.TextStyles.size());
    QTextCharFormat &cached = m_textFormats[static_cast<std::size_t>(styleNo)];
    if (!cached.hasProperty(richprops::StyleNo))
        cached = makeTextFormat(m_styles.TextStyles[static_cast<std::size_t>(styleNo)], styleNo);
    if (tag.empty())
        return cached;
    // Formats with a tag are made from a copy, so the tag does not get into the cache. Only a
    // style that makes text a link turns the tag into an address as well.
    QTextCharFormat f = cached;
    f.setProperty(richprops::Tag, Cp1252::toQString(tag));
    if (f.isAnchor())
        f.setAnchorHref(Cp1252::toQString(tag));
    return f;
}

QTextBlockFormat RichDocument::paraFormat(int paraNo, bool pageBreakBefore, const ListMarker &list)
{
    paraNo = m_styles.validParaStyle(paraNo);
    if (m_paraFormats.size() != m_styles.ParaStyles.size())
        m_paraFormats.resize(m_styles.ParaStyles.size());
    QTextBlockFormat &cached = m_paraFormats[static_cast<std::size_t>(paraNo)];
    if (!cached.hasProperty(richprops::ParaNo))
        cached = makeParaFormat(m_styles.ParaStyles[static_cast<std::size_t>(paraNo)], paraNo);
    // The cached format has neither page break nor list, so it serves the plain case directly and
    // is copied for the others. The list property only records the marker; applyList() is what
    // puts a block into a Qt list.
    if (!pageBreakBefore && list.ListNo < 0)
        return cached;
    QTextBlockFormat f = cached;
    if (pageBreakBefore)
        setPageBreakBefore(f, true);
    if (list.ListNo >= 0)
        f.setProperty(richprops::List, QVariant::fromValue(list));
    return f;
}

void RichDocument::applyList(const QTextBlock &block, const ListMarker &marker)
{
    const int listNo = m_styles.validListStyle(marker.ListNo);
    if (listNo < 0)
        return;
    const ListStyle &style = m_styles.ListStyles[static_cast<std::size_t>(listNo)];
    if (style.Levels.empty())
        return;
    // A level beyond those the style defines uses the last one: level 5 of a style with three
    // levels becomes 2.
    const int level = qBound(0, marker.Level, static_cast<int>(style.Levels.size()) - 1);
    auto &list = m_lists[{listNo, level}];
    // Paragraphs join the list already open for their style and level, which keeps them counted
    // together. A new list is made when there is none, when the engine has deleted it, or when the
    // marker asks for its own start; it takes the place of the former one, so later paragraphs
    // join the new list.
    if (!list || marker.UseStartFrom) {
        const ListLevel &l = style.Levels[static_cast<std::size_t>(level)];
        QTextListFormat f;
        // The editor paints the markers from the level's format string; the engine's own
        // kind is kept for the RTF writer's list table.
        f.setStyle(QTextListFormat::ListStyleUndefined);
        f.setProperty(richprops::ListEngineStyle, static_cast<int>(qtListStyle(l.ListType, level)));
        f.setIndent(level + 1);
        // The suffix is the last character of the format string: "%0:s." gives a full stop. A
        // string that ends in the letter s, such as "%0:s", has nothing after the number and sets
        // no suffix.
        if (l.ListType != ListKind::Bullet && l.ListType != ListKind::Picture
            && l.FormatString.size() > 1 && l.FormatString.back() != 's')
            f.setNumberSuffix(Cp1252::toQString(l.FormatString.substr(l.FormatString.size() - 1)));
        QTextCursor c(block);
        list = c.createList(f);
        return;
    }
    list->add(block);
}

ItemWriter::ItemWriter(RichDocument &document, const DocumentPart &part)
    : m_document(document)
    , m_cursor(&document.textDocument())
{
    // Writing goes on at the end of the cell or, without one, at the end of the document.
    if (part.isCell())
        m_cursor = part.table->cellAt(part.row, part.column).lastCursorPosition();
    else
        m_cursor.movePosition(QTextCursor::End);
}

ItemWriter::ItemWriter(RichDocument &document, const QTextCursor &at)
    : m_document(document)
    , m_cursor(at)
{
    // A selection is only let go, not deleted; a caller that wants it replaced removes it first,
    // as InsertAtCaret() does.
    m_cursor.clearSelection();
}

// Finds or makes the paragraph for the next item and leaves the cursor in it. An item that begins
// no paragraph joins the current one, unless it is the first and stands at an empty place holder,
// which has to become a real paragraph. Otherwise a place holder is reused, text already behind
// the cursor is kept behind the new paragraph, or a new block is inserted at the cursor.
void ItemWriter::beginItem(bool beginsParagraph, int paraNo)
{
    // From here on setPageBreakBefore() and setList() mean the paragraph again, no longer the last
    // table.
    m_lastTable = nullptr;
    const bool atStart = m_cursor.atBlockStart();
    if (!beginsParagraph && (m_started || !atStart || !isPlaceholder(m_cursor.block())))
        return;
    const bool wasStarted = m_started;
    m_started = true;
    const QTextBlockFormat bf = m_document.paraFormat(paraNo, false, ListMarker());
    if (atStart && isPlaceholder(m_cursor.block())) {
        m_cursor.setBlockFormat(bf);
        return;
    }
    // After an empty paragraph of our own the cursor is at a block start too; only the
    // text that stood at the cursor before the first item goes behind the new paragraph.
    if (atStart && !wasStarted) {
        // Before the text of the block: a paragraph of its own ahead of it.
        m_cursor.insertBlock();
        // insertBlock() leaves the cursor before the old text. With the cursor ahead of "abc", an
        // empty block now precedes "abc", and stepping back puts the cursor into it; the old
        // paragraph keeps its format.
        m_cursor.movePosition(QTextCursor::PreviousBlock);
        m_cursor.setBlockFormat(bf);
        return;
    }
    m_cursor.insertBlock(bf);
}

void ItemWriter::addText(
    const QString &text, int styleNo, int paraNo, bool beginsParagraph, const std::string &tag)
{
    beginItem(beginsParagraph, paraNo);
    const QTextCharFormat f = m_document.textFormat(styleNo, tag);
    // An empty text still counts as an item, since beginItem() may have made its paragraph. A
    // block of length 1 holds nothing but its end mark, so the style of a paragraph that already
    // has text is not touched.
    if (text.isEmpty()) {
        // An empty paragraph: the style is the one typing there uses.
        if (m_cursor.block().length() == 1)
            m_cursor.setBlockCharFormat(f);
        return;
    }
    m_cursor.insertText(text, f);
}

void ItemWriter::insertObject(const QTextCharFormat &format)
{
    // The object is one U+FFFC character. The object type in its format makes the layout call the
    // handler that attach() registered.
    m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
}

QTextCharFormat::VerticalAlignment pictureAlignment(PictureVAlign valign)
{
    // The engine has one middle alignment, so Middle and AbsMiddle come out the same. Baseline
    // maps to the engine's normal alignment.
    switch (valign) {
    case PictureVAlign::Middle:
    case PictureVAlign::AbsMiddle:
        return QTextCharFormat::AlignMiddle;
    case PictureVAlign::AbsTop:
        return QTextCharFormat::AlignTop;
    case PictureVAlign::AbsBottom:
        return QTextCharFormat::AlignBottom;
    case PictureVAlign::Baseline:
        break;
    }
    return QTextCharFormat::AlignNormal;
}

QTextCharFormat
pictureFormat(const PictureInfo &picture, bool hot, const std::string &tag, const std::string &name)
{
    // The picture travels inside the format, so copying the character copies the item. Hot, tag
    // and name are set only when present, so a reader finds no property instead of an empty one.
    QTextCharFormat f;
    f.setObjectType(richprops::PictureObject);
    f.setProperty(richprops::Picture, QVariant::fromValue(picture));
    if (hot)
        f.setProperty(richprops::Hot, true);
    if (!tag.empty())
        f.setProperty(richprops::Tag, Cp1252::toQString(tag));
    if (!name.empty())
        f.setProperty(richprops::Name, Cp1252::toQString(name));
    f.setVerticalAlignment(pictureAlignment(picture.VAlign));
    return f;
}

void ItemWriter::addPicture(const PictureInfo &picture,
                            int paraNo,
                            bool beginsParagraph,
                            bool hot,
                            const std::string &tag,
                            const std::string &name)
{
    beginItem(beginsParagraph, paraNo);
    insertObject(pictureFormat(picture, hot, tag, name));
}

void ItemWriter::addLine(const LineInfo &line,
                         int paraNo,
                         const std::string &tag,
                         const std::string &name)
{
    // A line always starts a paragraph of its own, so unlike addPicture() there is no choice for
    // the caller.
    beginItem(true, paraNo);
    QTextCharFormat f;
    f.setObjectType(richprops::LineObject);
    f.setProperty(richprops::Line, QVariant::fromValue(line));
    if (!tag.empty())
        f.setProperty(richprops::Tag, Cp1252::toQString(tag));
    if (!name.empty())
        f.setProperty(richprops::Name, Cp1252::toQString(name));
    insertObject(f);
}

QTextTable *ItemWriter::addTable(int rows,
                                 int columns,
                                 const TableProperties &properties,
                                 int paraNo,
                                 const std::string &tag,
                                 const std::string &name)
{
    QTextTableFormat f;
    // Kept on the table alone; renumberStyles() updates it there separately from the paragraphs.
    f.setProperty(richprops::ParaNo, paraNo);
    if (!tag.empty())
        f.setProperty(richprops::Tag, Cp1252::toQString(tag));
    if (!name.empty())
        f.setProperty(richprops::Name, Cp1252::toQString(name));
    // The table stands after the text of the current paragraph; an empty place holder stays
    // in front of it.
    if (!(m_cursor.atBlockStart() && isPlaceholder(m_cursor.block())))
        m_cursor.movePosition(QTextCursor::EndOfBlock);
    QTextTable *table = m_cursor.insertTable(rows, columns, f);
    m_document.setTableProperties(table, properties);
    // The engine's blocks round the table and in its cells hold no item yet.
    m_cursor.setPosition(table->lastPosition() + 1);
    // A block of length 1 is empty. Blanking its format removes the ParaNo and ItemBlock taken
    // over from the paragraph before, so it does not pass for an item.
    if (m_cursor.block().length() == 1)
        m_cursor.setBlockFormat(QTextBlockFormat());
    m_started = true;
    // Until the next item begins, a page break set through the writer applies to this table, and
    // setList() does nothing.
    m_lastTable = table;
    return table;
}

void setPageBreakBefore(QTextFormat &format, bool on)
{
    // The break is recorded twice: restyle() reads the document's own property to carry the break
    // over, and the engine goes by its policy. Both must be changed together.
    if (on)
        format.setProperty(richprops::PageBreak, true);
    else
        format.clearProperty(richprops::PageBreak);
    // Paragraphs and tables keep the engine's policy under one property.
    format.setProperty(
        QTextFormat::PageBreakPolicy,
        static_cast<int>(on ? QTextFormat::PageBreak_AlwaysBefore : QTextFormat::PageBreak_Auto));
}

void ItemWriter::setPageBreakBefore(bool on)
{
    if (m_lastTable) {
        QTextTableFormat f = m_lastTable->format();
        // The qualified name is needed because inside the class the member of the same name hides
        // the free function.
        platform::setPageBreakBefore(f, on);
        m_lastTable->setFormat(f);
        return;
    }
    QTextBlockFormat f = m_cursor.blockFormat();
    platform::setPageBreakBefore(f, on);
    m_cursor.setBlockFormat(f);
}

void ItemWriter::setList(const ListMarker &marker)
{
    // The list would otherwise go to the empty block after the table, as the cursor already stands
    // there.
    if (m_lastTable)
        return;
    // The marker is written before the block joins the Qt list. Joining adds the list's index to
    // the block format, and writing `f` afterwards, which lacks that index, would take the block
    // out again.
    QTextBlockFormat f = m_cursor.blockFormat();
    f.setProperty(richprops::List, QVariant::fromValue(marker));
    m_cursor.setBlockFormat(f);
    m_document.applyList(m_cursor.block(), marker);
}

} // namespace platform
