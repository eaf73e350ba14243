/*
 * Turns a QTextDocument into plain text that tests can compare, and supplies the RTF samples they
 * read. A dump starts with the properties kept on the root frame, then walks the frame tree:
 * tables go cell by cell, and blocks end up as one paragraph line followed by a line for each run.
 * Headers and footers are kept as RTF, so they are read and dumped by the same route. The samples
 * are built once, on first use, with generated row definitions and a generated picture filling in
 * the repetitive parts, and are then shared by reference.
 */
#include "richtext/RtfTestSupport.h"

#include "platform/richtext/RtfReader.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <stdexcept>

namespace rtftest {

namespace {

// Six significant digits hide the rounding left over from unit conversions: 0.1 + 0.2 prints as
// 0.3 and 36.0 as 36. From a million upwards the 'g' format switches to an exponent, so 1234567
// becomes 1.23457e+06.
std::string number(qreal value)
{
    return QString::number(value, 'g', 6).toStdString();
}

// Appends to the caller's string, so body, cells and nested frames all end up in one text in
// document order. An empty paragraph has no fragments and leaves just its P line.
void dumpBlock(const QTextBlock &block, std::string &out)
{
    const QTextBlockFormat f = block.blockFormat();
    // The mask drops the vertical alignment bits, so they cannot make two paragraphs differ. A
    // centred paragraph prints align=4, the value of Qt::AlignHCenter.
    out += "P align=" + std::to_string(int(f.alignment() & Qt::AlignHorizontal_Mask));
    // These getters return 0 for a property that was never set, so a paragraph with an explicit
    // zero margin and one without a margin print the same. A hanging first line shows as a
    // negative fi.
    out += " li=" + number(f.leftMargin()) + " ri=" + number(f.rightMargin())
           + " fi=" + number(f.textIndent()) + " sb=" + number(f.topMargin())
           + " sa=" + number(f.bottomMargin());
    // The policy is a set of flags, hence the bit test. A break after the paragraph is a different
    // flag and is not printed.
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        out += " page";
    // Prints style/indent#position. Qt's built-in styles are negative numbers and positions count
    // from 0, so the first item of a decimal list at indent 1 gives list=-4/1#0. The position
    // tells two lists from one: a third item that starts a new list shows #0, one that carries on
    // shows #2.
    if (const QTextList *list = block.textList())
        out += " list=" + std::to_string(int(list->format().style())) + "/"
               + std::to_string(list->format().indent()) + "#"
               + std::to_string(list->itemNumber(block));
    out += '\n';
    // A fragment is a stretch of text in one character format, so a format change inside a
    // paragraph starts a new line in the dump.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat c = it.fragment().charFormat();
        out += "  ";
        if (c.isImageFormat()) {
            const QTextImageFormat image = c.toImageFormat();
            // The image name is just the key to the pixels and stays out of the dump, so two
            // documents that store the same picture under different names still compare equal.
            const QImage pixels = block.document()
                                      ->resource(QTextDocument::ImageResource, QUrl(image.name()))
                                      .value<QImage>();
            // The first size is the one the picture is shown at, the second that of its pixel
            // data, so scaling and decoding can be told apart. The last number is the top left
            // pixel as an unsigned ARGB value: opaque red, 0xFFFF0000, prints as 4294901760.
            out += "image " + number(image.width()) + "x" + number(image.height()) + " pixels "
                   + std::to_string(pixels.width()) + "x" + std::to_string(pixels.height()) + " "
                   + std::to_string(pixels.pixel(0, 0)) + '\n';
            // A picture's run has a placeholder character as its text, so the text and font output
            // below would add nothing useful.
            continue;
        }
        out += '"' + it.fragment().text().toStdString() + '"';
        // Just the first family goes into the dump. Through the fallback, a run that names the
        // document's default font and a run that names none print alike.
        const QStringList families = c.fontFamilies().toStringList();
        // A run without a family of its own shows in the document's font.
        out += " font="
               + (families.isEmpty() ? block.document()->defaultFont().family() : families[0])
                     .toStdString();
        // Unlike the family, the size has no fallback: a run without a point size of its own
        // prints size=0.
        out += " size=" + number(c.fontPointSize());
        // Weights are reduced to bold or not: Bold and heavier count, DemiBold does not.
        if (c.fontWeight() >= QFont::Bold)
            out += " b";
        if (c.fontItalic())
            out += " i";
        if (c.fontUnderline())
            out += " ul";
        if (c.fontStrikeOut())
            out += " strike";
        // NoBrush means that no colour was set. Black text set explicitly therefore prints
        // fg=#000000, while text without a colour of its own prints nothing; the background below
        // works the same way.
        if (c.foreground().style() != Qt::NoBrush)
            out += " fg=" + c.foreground().color().name().toStdString();
        if (c.background().style() != Qt::NoBrush)
            out += " bg=" + c.background().color().name().toStdString();
        // Superscript prints valign=1 and subscript valign=2, the values of Qt's enum.
        if (c.verticalAlignment() != QTextCharFormat::AlignNormal)
            out += " valign=" + std::to_string(int(c.verticalAlignment()));
        if (c.isAnchor())
            out += " href=" + c.anchorHref().toStdString();
        // A missing property reads as 0, which marks ordinary text. The value 2 is the page count,
        // and other values are taken as the page number. The run's quoted text is printed as well,
        // so a field that turned into plain digits shows up as a difference.
        if (const int field = c.intProperty(platform::kRtfPageField); field != 0)
            out += field == 2 ? " NUMPAGES" : " PAGE";
        out += '\n';
    }
}

// A cell's own borders (left, top, right, bottom: width and colour) and shading.
std::string cellLook(const QTextTableCell &cell)
{
    // The pieces each begin with a space, so the caller can append the result straight after the
    // span; a cell without a look of its own gives an empty string.
    const QTextTableCellFormat f = cell.format().toTableCellFormat();
    std::string out;
    // The top border's property decides for the four sides. It counts as set even at width 0, so a
    // cell whose borders were switched off differs from one that never had its own.
    if (f.hasProperty(QTextFormat::TableCellTopBorder)) {
        const std::pair<qreal, QBrush> sides[] = {{f.leftBorder(), f.leftBorderBrush()},
                                                  {f.topBorder(), f.topBorderBrush()},
                                                  {f.rightBorder(), f.rightBorderBrush()},
                                                  {f.bottomBorder(), f.bottomBorderBrush()}};
        out += " borders";
        // The colour follows the width without a space and is left out at width 0, where no line
        // is drawn: a red line of width 2 gives 2#ff0000, a missing one just 0. A colour left on
        // an invisible side thus makes no difference.
        for (const auto &[width, brush] : sides)
            out += " " + number(width)
                   + (width > 0 ? brush.color().name().toStdString() : std::string());
    }
    if (f.background().style() != Qt::NoBrush)
        out += " bg=" + f.background().color().name().toStdString();
    return out;
}

// The frame iterator stands either on a child frame or on a block. The table test has to come
// before the plain frame test, because QTextTable is itself a QTextFrame and would otherwise be
// dumped without its rows and cells. On a block currentFrame() is null, the cast gives null too,
// and the last branch is taken.
void dumpFrame(const QTextFrame *frame, std::string &out)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const auto *table = qobject_cast<QTextTable *>(it.currentFrame())) {
            out += "table " + std::to_string(table->rows()) + "x" + std::to_string(table->columns())
                   + " widths";
            // A table without column widths ends this line at the word "widths".
            for (const QTextLength &w : table->format().columnWidthConstraints())
                out += " " + number(w.rawValue());
            out += '\n';
            for (int r = 0; r < table->rows(); ++r) {
                for (int c = 0; c < table->columns(); ++c) {
                    // cellAt() returns a merged cell for every grid position it covers, while
                    // row() and column() give its top left corner. A cell at 0,0 that spans two
                    // columns comes back for 0,1 with column 0, so it is skipped there and printed
                    // once.
                    const QTextTableCell cell = table->cellAt(r, c);
                    if (cell.row() != r || cell.column() != c)
                        continue;
                    out += "cell " + std::to_string(r) + "," + std::to_string(c) + " span "
                           + std::to_string(cell.rowSpan()) + "x"
                           + std::to_string(cell.columnSpan()) + cellLook(cell) + '\n';
                    // The iterator also stops at frames inside the cell, where currentBlock() is
                    // invalid. The check passes over them, so a table nested in a cell leaves no
                    // trace in the dump.
                    for (auto b = cell.begin(); !b.atEnd(); ++b)
                        if (b.currentBlock().isValid())
                            dumpBlock(b.currentBlock(), out);
                }
            }
            // The closing line separates the last cell's paragraphs from those after the table,
            // which have the same form.
            out += "end table\n";
        } else if (it.currentFrame()) {
            // A plain frame adds no line of its own; its content appears as if it stood in the
            // parent.
            dumpFrame(it.currentFrame(), out);
        } else {
            dumpBlock(it.currentBlock(), out);
        }
    }
}

} // namespace

std::string smallPngHex()
{
    QImage image(3, 2, QImage::Format_RGB32);
    const QRgb colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
    // Fills the picture row by row: i = 4 gives x = 1, y = 1, which is cyan. The alpha byte is
    // added because the table holds bare RGB values. Pixel 0,0 is red, so swapped red and blue
    // channels would change the pixel value that dump() prints.
    for (int i = 0; i < 6; ++i)
        image.setPixel(i % 3, i / 3, colours[i] | 0xFF000000);
    QByteArray png;
    // The buffer writes into png through the pointer, so the array is declared first and outlives
    // it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toHex().toStdString();
}

namespace {

// One side's border for each cell of a row definition: width in twips, colour, right edge.
struct FramedCell
{
    int width;
    // Index into the sample's colour table. Those tables open with an empty entry, which takes
    // index 0, so 1 is the first colour spelled out.
    int color;
    // Measured from the table's left side, not from the previous cell: edges 4000 and 8000 make
    // two cells of 4000 twips each.
    int right;
};

// Gives the row definition alone; the caller adds the cells' text and the closing \\row. The
// number of \\cell marks there has to match the number of entries here.
std::string framedRow(std::initializer_list<FramedCell> cells)
{
    std::string out = "\\trowd\\trgaph70";
    for (const FramedCell &cell : cells) {
        // A cell's properties have to stand before its \\cellx, which closes that cell's
        // definition; anything after it belongs to the next cell. For {10, 1, 4000} the top side
        // reads \\clbrdrt\\brdrs\\brdrw10\\brdrcf1, and the cell ends with \\cellx4000.
        for (const char *side : {"t", "l", "b", "r"})
            out += std::string("\\clbrdr") + side + "\\brdrs\\brdrw" + std::to_string(cell.width)
                   + "\\brdrcf" + std::to_string(cell.color);
        out += "\\cellx" + std::to_string(cell.right);
    }
    return out + "\r\n";
}

} // namespace

// A fixture added here is also picked up by the writer test that loops over the whole list, so it
// must give the same dump after being written and read again. Names serve as keys for fixture()
// and need to be unique, since the first match wins.
const std::vector<Fixture> &fixtures()
{
    // Built on the first call and kept until the program ends, so references handed out stay
    // valid. Line breaks in the samples are not text in RTF; they merely end a control word.
    // Neighbouring literals join before + is applied, so each + needs a std::string on one side,
    // such as smallPngHex().
    static const std::vector<Fixture> all = {
        {"charsets",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
         "\\f0\\fs20 M\\'fcller \\'80 \\u8364? {\\uc2\\u8364\\'80\\'80}x\\par\r\n}"},
        {"fonts and colours",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"
         "{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
         "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
         "\\f0\\fs24 plain {\\f1\\fs32\\cf1 red arial} {\\cf2\\highlight1 blue on red}\\par\r\n}"},
        {"character formats",
         "{\\rtf1\\ansi {\\b bold \\b0 thin} {\\i\\ul\\strike all\\ulnone  no line} "
         "{\\super up}{\\sub down} {\\b\\i\\plain reset}\\par}"},
        {"skipped groups",
         "{\\rtf1\\ansi{\\*\\generator Riched20 10.0.19041;}{\\*\\madeup hidden}"
         "{\\stylesheet{\\s0 Normal;}}{\\info{\\author Someone}}visible\\par}"},
        {"paragraphs",
         "{\\rtf1\\ansi one\\line two\\par\r\n\\pard\\qc centred\\par\r\n"
         "\\pard\\li720\\ri360\\fi-360\\sb120\\sa240 indented\\par\r\n"
         "\\page\\pard after the break}"},
        {"table",
         "{\\rtf1\\ansi before\\par\r\n"
         "\\trowd\\trgaph108\\cellx1500\\cellx4500\r\n"
         "\\pard\\intbl A1\\cell B1\\cell\\row\r\n"
         "\\trowd\\trgaph108\\cellx1500\\cellx4500\r\n"
         "\\pard\\intbl A2\\cell {\\b B2}\\cell\\row\r\n\\pard after}"},
        {"merged cells",
         "{\\rtf1\\ansi\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\clvmgf\\cellx3000\r\n"
         "\\pard\\intbl wide\\cell\\cell tall\\cell\\row\r\n"
         "\\trowd\\cellx1000\\cellx2000\\clvmrg\\cellx3000\r\n"
         "\\pard\\intbl a\\cell b\\cell\\cell\\row\r\n\\pard end}"},
        {"picture",
         "{\\rtf1\\ansi pic:{\\pict\\pngblip\\picw3\\pich2\\picwgoal900\\pichgoal600\r\n"
             + smallPngHex() + "\r\n}{\\pict\\wmetafile8\\picw100\\pich100 0100090000}:end\\par}"},
        {"fields",
         "{\\rtf1\\ansi see {\\field{\\*\\fldinst{HYPERLINK \"https://example.com/a?b=1\"}}"
         "{\\fldrslt{\\ul the site}}} on page {\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}.\\par}"},
        {"bullet list",
         "{\\rtf1\\ansi{\\*\\listtable{\\list\\listtemplateid5{\\listlevel\\levelnfc23"
         "{\\leveltext\\'01\\'95;}{\\levelnumbers;}\\fi-360\\li720}\\listid7}}\r\n"
         "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}\r\n"
         "\\pard\\ls1\\ilvl0{\\listtext\\'95\\tab}first\\par\r\n"
         "{\\listtext\\'95\\tab}second\\par\r\n"
         "\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec}numbered\\par\r\n"
         "\\pard\\ls9{\\listtext -\\tab}unknown list\\par\r\n\\pard plain}"},
        // As office programs write a merged heading: one wide cell above narrower ones; then
        // a table whose second row splits the first row's cells differently.
        {"merged heading",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\r\n"
         "\\trowd\\trgaph70\\cellx6000\\pard\\intbl\\qc Kopf\\cell\\row\r\n"
         "\\trowd\\trgaph70\\cellx1500\\cellx3000\\cellx4500\\cellx6000\r\n"
         "\\pard\\intbl A\\cell B\\cell C\\cell D\\cell\\row\r\n"
         "\\trowd\\trgaph70\\cellx1500\\cellx3000\\cellx4500\\cellx6000\r\n"
         "\\pard\\intbl E\\cell F\\cell G\\cell H\\cell\\row\r\n"
         "\\trowd\\trgaph70\\cellx3000\\cellx6000\\pard\\intbl links\\cell rechts\\cell\\row\r\n"
         "\\pard between\\par\r\n"
         "\\trowd\\cellx3000\\cellx6000\\pard\\intbl a\\cell b\\cell\\row\r\n"
         "\\trowd\\cellx1500\\cellx6000\\pard\\intbl c\\cell d\\cell\\row\r\n"
         "\\pard after\\par}"},
        // Two lists of one list definition, each through its own override.
        {"separate lists",
         "{\\rtf1\\ansi{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0"
         "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid10}}\r\n"
         "{\\*\\listoverridetable{\\listoverride\\listid10\\listoverridecount0\\ls1}"
         "{\\listoverride\\listid10\\listoverridecount0\\ls2}}\r\n"
         "\\pard\\ls1{\\listtext 1.\\tab}eins\\par\r\n{\\listtext 2.\\tab}zwei\\par\r\n"
         "\\pard Zwischen\\par\r\n"
         "\\pard\\ls2{\\listtext 1.\\tab}drei\\par\r\n{\\listtext 2.\\tab}vier\\par\r\n"
         "\\pard Ende\\par}"},
        // A page break before a paragraph, and sections: a new page unless \\sbknone says not.
        {"page breaks",
         "{\\rtf1\\ansi\\sectd\\sbknone Seite eins\\par\r\n"
         "\\pard\\pagebb Seite zwei\\par\r\n"
         "\\pard noch zwei\\sect\\sectd\\sbknone\r\n"
         "\\pard ohne Umbruch\\sect\\sectd\\sbkpage\r\n"
         "\\pard Seite drei\\sect\r\n"
         "\\pard Seite vier\\par}"},
        // Cell borders of their own widths and colours, a border switched off, shading.
        {"borders and shading",
         "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;\\red255\\green255\\blue0;}\r\n"
         "\\trowd\\trgaph70\\clbrdrt\\brdrs\\brdrw30\\brdrcf1\\clbrdrl\\brdrs\\brdrw15"
         "\\clbrdrb\\brdrs\\brdrw15\\clbrdrr\\brdrs\\brdrw15\\clcbpat2\\cellx3000"
         "\\clbrdrt\\brdrnil\\clbrdrb\\brdrdb\\brdrw15\\cellx6000\r\n"
         "\\pard\\intbl gelb\\cell frei\\cell\\row\r\n\\pard after\\par}"},
        // A4 with margins, a header in its own font and colour, a footer with a field.
        {"page setup",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Tahoma;}}"
         "{\\colortbl;\\red0\\green0\\blue255;}\r\n"
         "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1701\\margb1134\r\n"
         "{\\header \\pard\\qr\\f1\\cf1 Firma Muster GmbH\\par}\r\n"
         "{\\footer \\pard\\qc Seite {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}\r\n"
         "\\pard\\f0 Brieftext\\par}"},
        // A letter as LibreOffice writes it when the first page has a footer of its own (bank
        // details) and no header: the page styles' table beside the document's own section,
        // whose paper and margins differ from the document's (the bottom margin there leaves
        // out the footer), then \\titlepg with \\footerf.
        {"first page footer",
         "{\\rtf1\\ansi\\deff3\\adeflang1025\r\n"
         "{\\fonttbl{\\f3\\froman\\fprq2\\fcharset0 Liberation Serif;}"
         "{\\f4\\froman\\fprq2\\fcharset0 Arial;}}\r\n"
         "{\\colortbl;\\red0\\green0\\blue0;}\r\n"
         "{\\*\\pgdsctbl\r\n"
         "{\\pgdsc0\\pgdscuse451\\pgwsxn11906\\pghsxn16838\\marglsxn1134\\margrsxn1134"
         "\\margtsxn1701\\headery567\\margbsxn1701\\footery567"
         "{\\header\\pard\\plain \\qr Kopf der Vorlage\\par }"
         "{\\footer\\pard\\plain \\qc Fu\\'df der Vorlage\\par }\\pgdscnxt0 Default Page "
         "Style;}\r\n"
         "{\\pgdsc1\\pgdscuse451\\pgndec\\pgwsxn11906\\pghsxn16838\\marglsxn1134\\margrsxn1134"
         "\\margtsxn1701\\margbsxn1701\\footery567\\titlepg"
         "{\\footerf\\pard\\plain \\qc Erste Seite der Vorlage\\par }\\pgdscnxt0 First Page;}}\r\n"
         "\\formshade{\\*\\pgdscno1}\\paperh16838\\paperw11906\\margl1134\\margr1134\\margt1701"
         "\\margb567\\sectd\\sbknone\\pgndec\\sftnnar\\saftnnrlc\\sectunlocked1\\pgwsxn11906"
         "\\pghsxn16838\\marglsxn1134\\margrsxn1134\\margtsxn1701\\margbsxn1701\\footery567"
         "{\\header\\pard\\plain \\qr\\f4{\\loch Seite }{\\loch "
         "{\\field{\\*\\fldinst  PAGE }{\\fldrslt 2}}}{\\loch  von }{\\loch "
         "{\\field{\\*\\fldinst  NUMPAGES }{\\fldrslt 2}}}\r\n\\par }"
         "{\\footer\\pard\\plain \\qc\\f4 Folgeseite\\par }"
         "\\titlepg\\titlepg{\\footerf\\pard\\plain \\qc\\f4 Sparkasse Musterstadt "
         "IBAN DE02 1205 0000 0000 2051 00\\par }\r\n"
         "\\pard\\plain \\ql\\f4 Erste Seite\\par \\pard\\plain \\pagebb\\ql\\f4 Zweite Seite"
         "\\par \\pard\\plain \\pagebb\\ql\\f4 Dritte Seite\\par }"},
        // A signature row: lines round "Unterschrift" and "Datum" and round the empty cells
        // below them, one of which holds only a bookmark.
        {"signature row",
         "{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue0;}\r\n"
             + framedRow({{10, 1, 4000}, {10, 1, 8000}})
             + "\\pard\\intbl Unterschrift\\cell Datum\\cell\\row\r\n"
             + framedRow({{10, 1, 4000}, {10, 1, 8000}})
             + "\\pard\\intbl\\cell{\\*\\bkmkstart leer}{\\*\\bkmkend leer}\\cell\\row\r\n"
               "\\pard danach\\par}"},
        // Thin black lines, and a thick red frame round the total.
        {"total frame",
         "{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\r\n"
             + framedRow({{10, 1, 3000}, {10, 1, 6000}})
             + "\\pard\\intbl Posten\\cell 10,00\\cell\\row\r\n"
             + framedRow({{10, 1, 3000}, {30, 2, 6000}})
             + "\\pard\\intbl Summe\\cell 10,00\\cell\\row\r\n\\pard danach\\par}"},
        // Pictures as shapes: in a SHAPE field (the frame's size wins over the picture's), bare
        // with a fill picture and a result picture beside its own (read once), and a text box
        // without a picture (dropped).
        {"shapes",
         "{\\rtf1\\ansi Logo:{\\field{\\*\\fldinst SHAPE }{\\fldrslt{\\shp{\\*\\shpinst"
         "\\shpleft0\\shptop0\\shpright1500\\shpbottom1000\\shpwr3"
         "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picw3\\pich2"
         "\\picwgoal45\\pichgoal30\r\n"
             + smallPngHex()
             + "}}}}{\\shprslt{\\*\\do\\dobxcolumn\\dptxbx{\\dptxbxtext x}}}}}}:mitte:"
               "{\\shp{\\*\\shpinst\\shpleft100\\shptop0\\shpright1000\\shpbottom600"
               "{\\sp{\\sn fillBlip}{\\sv {\\pict\\pngblip\\picw3\\pich2 "
             + smallPngHex() + "}}}{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picw3\\pich2 "
             + smallPngHex() + "}}}}{\\shprslt{\\pict\\pngblip\\picw3\\pich2 " + smallPngHex()
             + "}}}:text:{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright900\\shpbottom600"
               "{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt \\pard Textfeld\\par}}"
               "{\\shprslt{\\*\\do\\dobxcolumn}}}:ende\\par}"},
        // A letter's page numbers: PAGE and NUMPAGES in the footer, \\chpgn in the header,
        // with the distances of both from the paper's edge.
        {"page numbers",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\r\n"
         "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1701\\margb1701"
         "\\headery567\\footery680\r\n"
         "{\\header \\pard\\qr Blatt \\chpgn\\par}\r\n"
         "{\\footer \\pard\\qc Seite {\\field{\\*\\fldinst PAGE}{\\fldrslt 2}} von "
         "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 2}}\\par}\r\n"
         "\\pard Erste Seite\\par\\page\\pard Zweite Seite\\par}"},
    };
    return all;
}

const Fixture &fixture(std::string_view name)
{
    // Comparing the string_view with the C string compares characters, not addresses.
    for (const Fixture &f : fixtures())
        if (name == f.name)
            return f;
    // A misspelt name stops the test here with an exception, as there is no fixture a reference
    // could be returned to.
    throw std::invalid_argument("no such fixture");
}

// Calls itself for headers and footers, so a part's own page setup would appear between its
// opening and "end" lines.
std::string dump(const QTextDocument &document)
{
    std::string out;
    const QTextFrameFormat root = document.rootFrame()->frameFormat();
    // Printed just when the document carries a page of its own. This line has to stay first: the
    // writer test puts an expected "page setup" line in front of a dump that lacks one.
    if (root.hasProperty(platform::kRtfPageSetup)) {
        out += "page setup";
        // Values appear in the order they are stored: paper width and height, then the left,
        // right, top and bottom margins, in twips. A4 with 2 cm margins gives 11906 16838 1134
        // 1134 1134 1134.
        for (const QVariant &v : root.property(platform::kRtfPageSetup).toList())
            out += " " + std::to_string(v.toInt());
        out += '\n';
    }
    // A property that is missing and one set to false both print nothing.
    if (root.boolProperty(platform::kRtfTitlePage))
        out += "title page\n";
    // The fixed order keeps dumps comparable, whatever order the properties were set in.
    for (const auto &[property, name] : {std::pair{platform::kRtfHeader, "header"},
                                         std::pair{platform::kRtfFooter, "footer"},
                                         std::pair{platform::kRtfFirstHeader, "first header"},
                                         std::pair{platform::kRtfFirstFooter, "first footer"}}) {
        const QByteArray part = root.property(property).toByteArray();
        // Reading the part before comparing means that two RTF spellings of the same header count
        // as equal. The document returned by the reader is a temporary that lives until the end of
        // this statement, long enough for the nested dump.
        if (!part.isEmpty())
            out += std::string(name) + ":\n" + dump(*platform::ReadRtfDocument(part.toStdString()))
                   + "end " + name + '\n';
    }
    dumpFrame(document.rootFrame(), out);
    return out;
}

} // namespace rtftest
