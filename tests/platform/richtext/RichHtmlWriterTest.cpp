/*
 * Saves a small document as an HTML page with its pictures beside it, once per HTML flavour, and
 * checks both the written bytes and what the importer makes of them. buildPage adds the items in a
 * fixed order and the checks after the import index them in that order, so the two have to change
 * together. A separate test blocks the picture folder and expects an error.
 */
#include "platform/richtext/RichHtmlWriter.h"

#include "platform/richtext/RichHtml.h"
#include "richtext/RichTestSupport.h"
#include "support/CaseNames.h"
#include "support/TempDir.h"

#include <QFile>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

using namespace platform;

// Text in two styles with a link, a PNG and a metafile picture, a list and a table.
void buildPage(RichDocument &doc)
{
    TextStyle bold = doc.styles().TextStyles[0];
    bold.Style = rvfsBoldBit;
    const int boldNo = doc.styles().addTextStyle(bold);
    TextStyle link = doc.styles().TextStyles[0];
    link.Jump = true;
    link.Color = clBlue;
    const int linkNo = doc.styles().addTextStyle(link);
    ListStyle bullets;
    bullets.Levels.push_back(ListLevel{});
    const int listNo = doc.styles().addListStyle(bullets);

    ItemWriter w(doc, DocumentPart{});
    // The non-ASCII letters and <&> have to survive encoding and escaping. The last argument true
    // starts a new paragraph, false goes on in the current one.
    w.addText(QString::fromUtf8("Grüße <&>"), 0, 0, true);
    w.addText("fett", boldNo, 0, false);
    w.addText("hier", linkNo, 0, false, "https://example.com/?a=1&b=2");
    PictureInfo png;
    png.Graphic.graphic = Graphic::fromBytes(GraphicKind::Bitmap, richtest::smallPng());
    w.addPicture(png, 0, true);
    PictureInfo meta;
    meta.Graphic.graphic = Graphic::fromBytes(GraphicKind::Metafile, richtest::smallPicture());
    // This is the size the page must state, 60 by 40; the file written for the picture holds 30 by
    // 20 pixels.
    meta.Width = 60;
    meta.Height = 40;
    w.addPicture(meta, 0, false, true, "https://example.com/pic");
    w.addText("eins", 0, 0, true);
    // Works on the paragraph written last, "eins", so it has to come after that text and before
    // the table.
    w.setList(ListMarker{listNo, 0});
    QTextTable *table = w.addTable(1, 2, TableProperties(), 0);
    ItemWriter(doc, DocumentPart{table, 0, 0}).addText("a", 0, 0, true);
    ItemWriter(doc, DocumentPart{table, 0, 1}).addText("b", boldNo, 0, true);
}

struct FlavourCase
{
    const char *name;
    HtmlFlavour flavour;
    const char *boldMarkup;
};

class RichHtmlWriterTest : public testing::TestWithParam<FlavourCase>
{
};

TEST_P(RichHtmlWriterTest, WritesPicturesUnderThePrefixAndReadsBack)
{
    RichDocument doc;
    buildPage(doc);
    testsupport::TempDir dir;
    const std::string page = dir.file("Brief.htm");
    std::string error;
    // The title's single byte 0xFC has to come out as the UTF-8 pair C3 BC. The picture path is a
    // prefix: a running number and .png are added to it, giving img1.png and img2.png, and src
    // names them relative to the page.
    ASSERT_TRUE(
        SaveHtml(doc, page, "Brief \xFC", dir.file("Brief.files/img"), GetParam().flavour, &error))
        << error;

    const std::string html = testsupport::readFileBytes(page);
    EXPECT_NE(html.find("<title>Brief \xC3\xBC</title>"), std::string::npos);
    EXPECT_NE(html.find("src=\"Brief.files/img1.png\" width=\"4\" height=\"3\""), std::string::npos)
        << html;
    EXPECT_NE(html.find("<a href=\"https://example.com/pic\"><img src=\"Brief.files/img2.png\" "
                        "width=\"60\" height=\"40\""),
              std::string::npos)
        << html;
    EXPECT_NE(html.find(GetParam().boldMarkup), std::string::npos) << html;
    EXPECT_EQ(testsupport::readFileBytes(dir.file("Brief.files/img1.png")),
              richtest::smallPng().toStdString());
    // An image that fails to load has size 0 by 0, so this also proves that the file exists and
    // decodes.
    EXPECT_EQ(QImage(QString::fromStdString(dir.file("Brief.files/img2.png"))).size(),
              QSize(30, 20));

    // Read back as a page of the same folder, the pictures resolve and the text is whole.
    std::vector<QString> loaded;
    ImportOptions options;
    // Notes the location before opening the file, so the count below is of pictures asked for,
    // even if one can't be read.
    options.importPicture
        = [&](const QString &location, int, int, std::shared_ptr<const Graphic> &graphic, bool &) {
              loaded.push_back(location);
              QFile file(location);
              if (file.open(QIODevice::ReadOnly))
                  graphic = Graphic::fromBytes(GraphicKind::Bitmap, file.readAll());
          };
    RichDocument back;
    ClipboardHtml source;
    source.html = QString::fromUtf8(html.data(), qsizetype(html.size()));
    ImportHtml(back, source, QString::fromStdString(dir.path()), options);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].toStdString(), dir.file("Brief.files/img1.png"));
    const auto items = back.items();
    // Three texts, two pictures, the list text and the table make 7; the text in the table's cells
    // isn't counted.
    ASSERT_EQ(items.size(), 7u) << richtest::dump(back);
    EXPECT_EQ(items[0].Text, QString::fromUtf8("Grüße <&>"));
    EXPECT_EQ(back.styles().TextStyles[std::size_t(items[1].StyleNo)].Style, rvfsBoldBit);
    EXPECT_EQ(items[2].Tag, "https://example.com/?a=1&b=2");
    EXPECT_EQ(items[3].StyleNo, rvsPicture);
    EXPECT_EQ(items[4].StyleNo, rvsHotPicture);
    EXPECT_EQ(items[4].Tag, "https://example.com/pic");
    EXPECT_EQ(items[5].Text, QStringLiteral("eins"));
    EXPECT_GE(items[5].List.ListNo, 0);
    EXPECT_EQ(items[6].StyleNo, rvsTable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    RichHtmlWriterTest,
    testing::Values(FlavourCase{"style sheet", HtmlFlavour::StyleSheet, "font-weight:bold"},
                    FlavourCase{"plain", HtmlFlavour::Plain, "<b>fett</b>"}),
    testsupport::namedBy(&FlavourCase::name));

TEST(RichHtmlWriterFailureTest, UnwritablePictureFolderFailsClearly)
{
    RichDocument doc;
    buildPage(doc);
    testsupport::TempDir dir;
    // A plain file with the name of the needed folder keeps img1.png from being created.
    testsupport::writeFileBytes(dir.file("blocked"), "a file, not a folder");
    std::string error;
    EXPECT_FALSE(SaveHtml(
        doc, dir.file("page.htm"), "t", dir.file("blocked/img"), HtmlFlavour::StyleSheet, &error));
    EXPECT_NE(error.find("blocked/img1.png"), std::string::npos) << error;
    // A failed picture must not leave a page behind that points to it.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("page.htm"))));
}

} // namespace
