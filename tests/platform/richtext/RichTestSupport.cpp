/*
 * Turns a document into plain text that tests can compare, and builds fixed inputs for them. The
 * dump starts with one line of document settings, then walks the items in order and goes into each
 * table cell as a part of its own, so nesting shows as indentation. The sample is built in the
 * order its references need: styles first, since items name them by index, then body items, then
 * the table, whose cells get writers of their own. The small images feed the sample and need no
 * files on disk.
 */
#include "richtext/RichTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QTextTable>

#include <sstream>
#include <string>

namespace richtest {

using namespace platform;

namespace {

// Writes one part's items at the given indent and calls itself for table cells. The recursion ends
// at parts that hold no table.
void dumpPart(const RichDocument &doc,
              const DocumentPart &part,
              const std::string &indent,
              std::ostringstream &out)
{
    for (const RichItem &item : doc.items(part)) {
        out << indent << "kind " << item.StyleNo << " para " << item.ParaNo
            << (item.BeginsParagraph ? " new" : "") << (item.PageBreakBefore ? " page-break" : "");
        // List 0 is a real list, so only a negative number means that the item belongs to none.
        if (item.List.ListNo >= 0)
            out << " list " << item.List.ListNo << "/" << item.List.Level << " start "
                << item.List.StartFrom << (item.List.UseStartFrom ? " used" : "");
        if (!item.Tag.empty())
            out << " tag \"" << item.Tag << "\"";
        if (!item.Name.empty())
            out << " name \"" << item.Name << "\"";
        // Decided by the item's kind, not its content: an empty paragraph still prints text "" and
        // so stays distinct from other items.
        if (item.isText())
            out << " text \"" << item.Text.toStdString() << "\"";
        if (item.isPicture()) {
            // The graphic may be null; it then prints kind -1, 0 bytes and invalid instead of
            // being dereferenced. Only the byte count is written, so two graphics of equal kind,
            // length and validity look the same here.
            const Graphic *g = item.Picture.Graphic.graphic.get();
            out << " picture " << (g ? int(g->kind()) : -1) << " " << (g ? g->bytes().size() : 0)
                << " bytes " << (g && g->isValid() ? "valid " : "invalid ") << item.Picture.Width
                << "x" << item.Picture.Height << " valign " << int(item.Picture.VAlign)
                << " spacing " << item.Picture.Spacing;
        }
        if (item.StyleNo == rvsBreak)
            out << " line " << item.Line.Color << " width " << item.Line.Width;
        out << "\n";
        if (item.StyleNo != rvsTable)
            continue;
        QTextTable *t = item.Table;
        const TableProperties p = doc.tableProperties(t);
        out << indent << "  table " << t->rows() << "x" << t->columns() << " width " << p.BestWidth
            << " border " << p.BorderWidth << " cell border " << p.CellBorderWidth << " spacing "
            << p.CellHSpacing << "/" << p.CellVSpacing << " padding " << p.CellPadding << " colour "
            << p.Color << " heading " << p.HeadingRowCount << " options " << p.Options << "/"
            << p.PrintOptions << " rules " << p.VRuleWidth << "/" << p.HRuleWidth << "\n";
        for (int r = 0; r < t->rows(); ++r)
            for (int c = 0; c < t->columns(); ++c) {
                // A merged cell is written once, at its main position. A 3 x 3 table with a 2 x 2
                // merge at 0,0 gives six cell lines, not nine.
                if (!doc.isMainCell(t, r, c))
                    continue;
                const auto [rs, cs] = doc.cellSpan(t, r, c);
                const CellProperties cp = doc.cellProperties(t, r, c);
                out << indent << "  cell " << r << "," << c << " span " << rs << "x" << cs
                    << " colour " << cp.Color << " valign " << int(cp.VAlign) << " borders "
                    << cp.VisibleBorders.Left << cp.VisibleBorders.Top << cp.VisibleBorders.Right
                    << cp.VisibleBorders.Bottom << " width " << cp.BestWidth << "\n";
                // Cell content goes four spaces deeper than the table's item line, two deeper than
                // the cell line, so content of a nested table starts at eight.
                dumpPart(doc, DocumentPart{t, r, c}, indent + "    ", out);
            }
    }
}

} // namespace

std::string dump(const RichDocument &document)
{
    std::ostringstream out;
    const RVRect m = document.margins();
    out << "margins " << m.Left << "," << m.Top << "," << m.Right << "," << m.Bottom << " colour "
        << document.Color << " background style " << document.BackgroundStyle;
    // Without a background graphic the word is left out altogether. With one, only its pixel size
    // is compared, not its bytes.
    if (const Graphic *g = document.BackgroundBitmap.graphic.get())
        out << " picture " << g->size().width() << "x" << g->size().height();
    out << " properties";
    for (const std::string &p : document.DocProperties)
        out << " \"" << p << "\"";
    out << "\n";
    dumpPart(document, DocumentPart(), "", out);
    return out.str();
}

QByteArray smallPng()
{
    QImage image(4, 3, QImage::Format_RGB32);
    // The steps keep each channel within 255 and give the twelve pixels different colours; the
    // last, at 3,2, is 180, 160, 200.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgb(60 * x, 80 * y, 200));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray smallPicture()
{
    QPicture picture;
    QPainter p(&picture);
    p.fillRect(QRect(0, 0, 30, 20), Qt::blue);
    // Painting has to end before the data is read, as the recording is completed only then.
    p.end();
    // The explicit length matters because the recording is binary and may contain zero bytes. The
    // array takes its own copy, which outlives the local picture.
    return QByteArray(picture.data(), static_cast<qsizetype>(picture.size()));
}

// Expects a fresh document: the indices noted beside the added styles, and used by the items
// below, hold only if the sheet starts with one text style, one paragraph style and no list style.
void buildSample(RichDocument &doc)
{
    StyleSheet &s = doc.styles();
    // Each new style starts as a copy of style 0, so it differs only in the fields set here and
    // style 0 stays as it was.
    TextStyle bold = s.TextStyles[0];
    bold.Style = rvfsBoldBit;
    bold.StyleName = "Bold";
    s.TextStyles.push_back(bold); // 1
    TextStyle link = s.TextStyles[0];
    link.Jump = true;
    link.Color = clBlue;
    link.Style = rvfsUnderlineBit;
    link.HoverColor = clRed;
    link.NextStyleNo = 0;
    link.Standard = false;
    s.TextStyles.push_back(link); // 2
    TextStyle fancy = s.TextStyles[0];
    fancy.FontName = "Tahoma";
    fancy.Size = 14;
    fancy.StyleEx = rvfsAllCaps | rvfsOverline;
    fancy.VShift = 20;
    fancy.CharScale = 120;
    fancy.CharSpacing = 2;
    fancy.Protection = rvprStyleProtect;
    fancy.BackColor = clYellow;
    s.TextStyles.push_back(fancy); // 3
    ParaStyle centered = s.ParaStyles[0];
    centered.Alignment = ParaAlignment::Center;
    centered.Border.Style = BorderStyle::Double;
    centered.Border.BorderOffsets = {5, 5, 5, 5};
    centered.Background.Color = clSilver;
    centered.Tabs = {{50, TabAlign::Right, "."}};
    s.ParaStyles.push_back(centered); // 1
    ListStyle bullets;
    bullets.StyleName = "Bullets";
    // Text sits 24 to the right of its marker on both levels: 24 and 0 on the first, 72 and 48 on
    // the second.
    for (int i = 0; i < 2; ++i) {
        ListLevel level;
        level.LeftIndent = 24 + 48 * i;
        level.MarkerIndent = 48 * i;
        level.FormatString = i == 0 ? "\xB7" : "o";
        level.FontName = i == 0 ? "Symbol" : "Courier New";
        bullets.Levels.push_back(level);
    }
    s.ListStyles.push_back(bullets); // 0
    s.SpacesInTab = 4;
    doc.restyle();

    doc.setMargins({30, 20, 30, 25});
    doc.setColor(clCream);
    doc.BackgroundBitmap = GraphicRef{Graphic::fromBytes(GraphicKind::Bitmap, smallPng())};
    doc.BackgroundStyle = 3;
    // The escape puts the single byte FC into a byte string, whereas the item texts below are
    // Unicode and reach the dump as UTF-8. A hex escape runs on over following hex digits; here
    // the l ends it.
    doc.DocProperties = {"Title=Brief", "Author=M\xFCller"};

    ItemWriter w(doc, DocumentPart());
    w.addText("Sehr geehrte ", 0, 0, true);
    w.addText("Frau M\u00fcller", 1, 0, false);
    w.addText(", siehe ", 0, 0, false);
    w.addText("unsere Seite", 2, 0, false, "https://example.com/a b");
    w.addPicture({GraphicRef{Graphic::fromBytes(GraphicKind::Bitmap, smallPng())},
                  0,
                  0,
                  PictureVAlign::Middle,
                  2},
                 0,
                 false,
                 true,
                 "https://example.com/logo",
                 "Logo");
    w.addText("ZENTRIERT", 3, 1, true);
    // Shown at 60 x 40, twice the 30 x 20 that was painted, so a display size lost on the way
    // shows in the dump.
    w.addPicture({GraphicRef{Graphic::fromBytes(GraphicKind::Metafile, smallPicture())},
                  60,
                  40,
                  PictureVAlign::AbsTop,
                  0},
                 1,
                 false,
                 false,
                 "",
                 "Plan");
    w.addLine({clRed, 3}, 0, "", "Trenner");
    w.addText("Nach dem Seitenumbruch", 0, 0, true);
    // This call and setList name no item, so each has to come directly after the text it is meant
    // for.
    w.setPageBreakBefore(true);
    w.addText("Punkt eins", 0, 0, true);
    w.setList({0, 0, 1, false});
    w.addText("Unterpunkt", 1, 0, true);
    // Level 1 of the same list, with its own start value in use; the dump shows "list 0/1 start 3
    // used".
    w.setList({0, 1, 3, true});
    w.addText("", 0, 0, true); // an empty paragraph

    TableProperties tp;
    tp.BestWidth = -100;
    tp.BorderWidth = 0;
    tp.CellBorderWidth = 1;
    tp.CellHSpacing = 1;
    tp.CellVSpacing = 1;
    tp.Options = 31;
    tp.PrintOptions = 3;
    tp.HeadingRowCount = 1;
    QTextTable *table = w.addTable(3, 3, tp, 0, "", "Tabelle");
    // Merging comes before the loop, so that isMainCell already skips the three covered cells and
    // nothing is written into them.
    table->mergeCells(0, 0, 2, 2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            if (!doc.isMainCell(table, r, c))
                continue;
            CellProperties cp;
            cp.BestWidth = 100 + 10 * c;
            if (r == 2 && c == 2) {
                cp.Color = clAqua;
                cp.VAlign = CellVAlign::Bottom;
                cp.VisibleBorders = {true, false, true, false};
            }
            doc.setCellProperties(table, r, c, cp);
            // A separate writer per cell leaves w in the body, where the closing line is added
            // after the table.
            ItemWriter cell(doc, DocumentPart{table, r, c});
            // This cell lies outside the merged block. Its inner table gets text in the last cell
            // only, and the text after it checks that the outer cell continues behind a nested
            // table.
            if (r == 1 && c == 2) {
                QTextTable *inner = cell.addTable(2, 2, TableProperties(), 0, "inner-tag", "Innen");
                ItemWriter innerCell(doc, DocumentPart{inner, 1, 1});
                innerCell.addText("tief", 1, 0, true);
                cell.addText("nach der inneren Tabelle", 0, 0, true);
            } else {
                // Column 1 is covered by the merge in rows 0 and 1, so only "Zelle 2,1" gets text
                // style 1.
                cell.addText(QString("Zelle %1,%2").arg(r).arg(c), c == 1 ? 1 : 0, 0, true);
            }
        }
    w.addText("Mit freundlichen Gr\u00fc\u00dfen", 0, 1, true);
}

ListStyle numbering()
{
    ListStyle s;
    for (int i = 0; i < 9; ++i) {
        ListLevel l;
        l.ListType = ListKind::Decimal;
        l.LeftIndent = 24 + 48 * i;
        l.MarkerIndent = 48 * i;
        // The placeholder counts from zero like the level: "%0:s." on the first, "%8:s." on the
        // ninth. Naming a single level keeps the numbers of outer levels out of the marker.
        l.FormatString = "%" + std::to_string(i) + ":s.";
        s.Levels.push_back(l);
    }
    return s;
}

} // namespace richtest
