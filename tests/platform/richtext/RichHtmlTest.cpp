/*
 * Checks how HTML from the clipboard becomes items and styles of a document. A block is text with
 * a header of byte offsets: ParseClipboardHtml reads it into a ClipboardHtml, ImportHtml turns
 * that into items of a RichDocument and reports which belong to the fragment, and PasteHtml
 * inserts a block into an editor. Some tests build blocks with correct or shifted offsets, others
 * fill the ClipboardHtml directly where the header does not matter. Damaged headers are checked
 * for a clear failure or a tolerant reading.
 */
#include "platform/richtext/RichHtml.h"

#include "platform/richtext/RichEditor.h"
#include "richtext/RichTestSupport.h"
#include "support/CaseNames.h"

#include <QImage>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace platform;

// A clipboard block with the offsets header around `before`, the fragment and `after`.
std::string clipboardBlock(const std::string &before,
                           const std::string &fragment,
                           const std::string &after,
                           long long endFragmentShift = 0)
{
    // The offsets count from the start of the block and so include the header that states them.
    // Padding to nine digits gives the header the same length whatever the values, as long as they
    // fit.
    const char *format = "Version:0.9\r\nStartHTML:%09d\r\nEndHTML:%09d\r\n"
                         "StartFragment:%09lld\r\nEndFragment:%09lld\r\n";
    char header[200];
    // The first pass with zeros just measures the header, which comes to 101 bytes; the second
    // pass below writes the real values into the same space.
    const int headerSize = std::snprintf(header, sizeof header, format, 0, 0, 0LL, 0LL);
    const int startHtml = headerSize;
    const long long startFragment = startHtml + static_cast<long long>(before.size());
    // Sizes are in bytes, as the offsets are: an "ä" in UTF-8 moves the end by two.
    const long long endFragment = startFragment + static_cast<long long>(fragment.size());
    const int endHtml = int(endFragment + static_cast<long long>(after.size()));
    // The shift falsifies the end of the fragment alone; the other offsets stay correct.
    std::snprintf(header,
                  sizeof header,
                  format,
                  startHtml,
                  endHtml,
                  startFragment,
                  endFragment + endFragmentShift);
    return header + before + fragment + after;
}

// The first three strings are joined in this order behind the header. The result is the editor's
// whole text, with the brackets that were there before.
struct FragmentCase
{
    const char *name;
    std::string before;
    std::string fragment;
    std::string after;
    QString result;
};

class RichHtmlFragmentTest : public testing::TestWithParam<FragmentCase>
{
};

// The paste goes between two brackets, so text from outside the fragment, a lost character or an
// unwanted paragraph break at either end would show. One undo must take all of it back.
TEST_P(RichHtmlFragmentTest, ClipboardBlockInsertsExactlyItsFragment)
{
    RichEditor editor;
    editor.setPlainText("[]");
    QTextCursor c = editor.textCursor();
    c.setPosition(1);
    editor.setTextCursor(c);
    const FragmentCase &t = GetParam();
    ASSERT_TRUE(PasteHtml(editor, clipboardBlock(t.before, t.fragment, t.after)));
    EXPECT_EQ(editor.toPlainText(), t.result);
    editor.undo();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("[]"));
}

// The first fragment begins inside an open paragraph and must join the line without "before " and
// " after". The second has two whole paragraphs, which give a single break between them: the first
// joins the opening bracket, the last the closing one.
INSTANTIATE_TEST_SUITE_P(Cases,
                         RichHtmlFragmentTest,
                         testing::Values(FragmentCase{"inside a paragraph",
                                                      "<html><body><p>before ",
                                                      "<!--StartFragment--><b>bold</b> t\xC3\xA4xt",
                                                      "<!--EndFragment--> after</p></body></html>",
                                                      QString::fromUtf8("[bold t\u00e4xt]")},
                                         FragmentCase{
                                             "whole paragraphs",
                                             "<html><body><p>before</p><!--StartFragment-->",
                                             "<p>one</p><p>two</p>",
                                             "<!--EndFragment--><p>after</p></body></html>",
                                             QStringLiteral("[one\ntwo]")}),
                         testsupport::namedBy(&FragmentCase::name));

TEST(RichHtmlTest, FragmentEndBeyondTheBlockIsTakenAsTheLastItem)
{
    ClipboardHtml html;
    // The header has 101 bytes and "<p>x</p>" 8, so the fragment runs from 109 to 129, where the
    // block ends. The shift makes the stated end 5129.
    const std::string block = clipboardBlock("<p>x</p>", "<p>one</p><p>two</p>", "", 5000);
    ASSERT_TRUE(ParseClipboardHtml(block, html));
    RichDocument view;
    const HtmlFragment fragment = ImportHtml(view, html, {});
    ASSERT_TRUE(fragment.found);
    const auto items = view.items();
    ASSERT_EQ(items.size(), 3u);
    // The view holds the whole HTML, with "x" as item 0 outside the fragment. Both limits are
    // inclusive, so 1 to 2 covers "one" and "two".
    EXPECT_EQ(fragment.firstItem, 1);
    EXPECT_EQ(fragment.lastItem, 2);
    EXPECT_EQ(items[2].Text, QStringLiteral("two"));
}

TEST(RichHtmlTest, PicturesReachTheImportEventResolvedWithTheirSizes)
{
    struct Seen
    {
        QString location;
        int width;
        int height;
    };
    std::vector<Seen> seen;
    ImportOptions options;
    // The handler supplies a picture by setting the graphic. For the missing one it leaves the
    // pointer as it is, which makes the import drop that item.
    options.importPicture = [&](const QString &location,
                                int width,
                                int height,
                                std::shared_ptr<const Graphic> &graphic,
                                bool &) {
        seen.push_back({location, width, height});
        if (!location.contains(QLatin1String("missing"))) {
            QImage image(8, 6, QImage::Format_RGB32);
            image.fill(Qt::green);
            graphic = Graphic::fromImage(image);
        }
    };
    ClipboardHtml html;
    // The HTML is set without a parsed block, so there are no offsets and the paths are resolved
    // against the folder given to ImportHtml.
    html.html = QStringLiteral("<p>a<img src=\"pics/one.png\" width=\"40\" height=\"30\">"
                               "<img src=\"../up.png\"><img src=\"/abs/two.png\" width=\"5\">"
                               "<img src=\"https://example.com/w.png\">"
                               "<img src=\"missing.png\">b</p>");
    RichDocument view;
    ImportHtml(view, html, QStringLiteral("/data/mail/"), options);
    ASSERT_EQ(seen.size(), 5u);
    // Relative paths are joined to "/data/mail/" and "../" goes up one folder, giving
    // "/data/up.png"; absolute paths and web addresses pass unchanged. A size that is not stated
    // arrives as 0.
    EXPECT_EQ(seen[0].location, QStringLiteral("/data/mail/pics/one.png"));
    EXPECT_EQ(seen[0].width, 40);
    EXPECT_EQ(seen[0].height, 30);
    EXPECT_EQ(seen[1].location, QStringLiteral("/data/up.png"));
    EXPECT_EQ(seen[1].width, 0);
    EXPECT_EQ(seen[2].location, QStringLiteral("/abs/two.png"));
    EXPECT_EQ(seen[2].width, 5);
    EXPECT_EQ(seen[3].location, QStringLiteral("https://example.com/w.png"));
    // Six items remain: "a", four pictures and "b".
    const auto items = view.items();
    // The missing picture is left out.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[1].StyleNo, rvsPicture);
    // The display size comes from the attributes, although the supplied image measures 8 by 6.
    EXPECT_EQ(items[1].Picture.Width, 40);
    EXPECT_EQ(items[1].Picture.Height, 30);
    EXPECT_EQ(items[5].Text, QStringLiteral("b"));
}

TEST(RichHtmlTest, HtmlBecomesItemsAndStylesWithTahomaAsDefault)
{
    ClipboardHtml html;
    // Ten items are expected: the blanks between differently styled words are items of their own,
    // so "fett" is 1, "rot" 3 and the link 5. The list entries are 6 and 7, the table is 8 and
    // "mono" 9.
    html.html = QStringLiteral(
        "<p align=\"center\">plain <b>fett</b> <span style=\"color:#ff0000\">rot</span> "
        "<a href=\"https://example.com/\" target=\"_blank\">link</a></p>"
        "<ol><li>eins<ul><li>zwei</li></ul></li></ol>"
        "<table><tr><td>a</td><td>b</td></tr><tr><td colspan=\"2\">c</td></tr></table>"
        "<p><span style=\"font-family:Courier New; font-size:14pt\">mono</span></p>");
    RichDocument view;
    ImportHtml(view, html, {});
    const std::string dump = richtest::dump(view);
    const auto &t = view.styles().TextStyles;
    const auto &p = view.styles().ParaStyles;
    const auto items = view.items();
    ASSERT_EQ(items.size(), 10u) << dump;
    // Looks up a text style by the item's number, so it must not be called for the table, whose
    // StyleNo is a marker and not an index.
    const auto style = [&](std::size_t i) { return t[std::size_t(items[i].StyleNo)]; };
    EXPECT_EQ(style(0).FontName, "Tahoma") << dump;
    EXPECT_EQ(style(0).Size, 10);
    EXPECT_EQ(style(1).Style, rvfsBoldBit) << dump;
    EXPECT_EQ(style(3).Color, clRed) << dump;
    EXPECT_TRUE(style(5).Jump) << dump;
    EXPECT_EQ(items[5].Tag, "https://example.com/") << dump;
    EXPECT_EQ(p[std::size_t(items[0].ParaNo)].Alignment, ParaAlignment::Center);
    EXPECT_EQ(items[6].Text, QStringLiteral("eins"));
    EXPECT_EQ(items[6].List.Level, 0);
    EXPECT_EQ(items[7].Text, QStringLiteral("zwei"));
    EXPECT_EQ(items[7].List.Level, 1);
    // The nested list is a second level of the same list, not a list of its own: one list style
    // holds the numbered level 0 and the bulleted level 1.
    EXPECT_EQ(items[7].List.ListNo, items[6].List.ListNo);
    const ListStyle &list = view.styles().ListStyles[std::size_t(items[6].List.ListNo)];
    ASSERT_EQ(list.Levels.size(), 2u);
    EXPECT_EQ(list.Levels[0].ListType, ListKind::Decimal);
    EXPECT_EQ(list.Levels[1].ListType, ListKind::Bullet);
    ASSERT_EQ(items[8].StyleNo, rvsTable) << dump;
    // The pair is rows first, then columns: the cell in the second row spans one row and two
    // columns.
    EXPECT_EQ(view.cellSpan(items[8].Table, 1, 0), std::make_pair(1, 2));
    EXPECT_EQ(style(items.size() - 1).FontName, "Courier New");
    EXPECT_EQ(style(items.size() - 1).Size, 14);
}

// The flag gives both the expected return value and whether the error text stays empty, since a
// failure has to explain itself and a success must not.
struct BadHeaderCase
{
    const char *name;
    std::string block;
    bool parses;
};

class RichHtmlBadHeaderTest : public testing::TestWithParam<BadHeaderCase>
{
};

TEST_P(RichHtmlBadHeaderTest, FailsClearlyOrReadsWhatIsThere)
{
    ClipboardHtml html;
    std::string error;
    EXPECT_EQ(ParseClipboardHtml(GetParam().block, html, &error), GetParam().parses);
    EXPECT_EQ(error.empty(), GetParam().parses);
    RichEditor editor;
    // The result is ignored on purpose, as blocks of both kinds pass through here.
    PasteHtml(editor, GetParam().block); // never crashes
}

// Missing, non-numeric or reversed fragment offsets are refused, while an end far past the block
// is accepted. The cut case puts the two bytes of one UTF-8 character on either side of the
// fragment's end. Text without a header is read as plain HTML. The binary string gives its length
// explicitly because it contains a zero byte, at which it would otherwise end.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    RichHtmlBadHeaderTest,
    testing::Values(
        BadHeaderCase{"no fragment offsets", "Version:0.9\r\nStartHTML:10\r\n<p>x</p>", false},
        BadHeaderCase{"letters as offsets",
                      "Version:0.9\r\nStartFragment:abc\r\nEndFragment:3\r\n<p>x</p>",
                      false},
        BadHeaderCase{"end before start",
                      "Version:0.9\r\nStartFragment:60\r\nEndFragment:50\r\n<p>xxxxxxxxxx</p>",
                      false},
        BadHeaderCase{"offsets beyond the block",
                      "Version:0.9\r\nStartHTML:-1\r\nEndHTML:-1\r\nStartFragment:46\r\n"
                      "EndFragment:999999999999\r\n<p>x</p>",
                      true},
        BadHeaderCase{"cut in a character", clipboardBlock("<p>", "\xC3", "\xA4</p>"), true},
        BadHeaderCase{"no header", "<p>plain html", true},
        BadHeaderCase{"binary", std::string("Version:\0\x01\xFF<<<<", 14), false}),
    testsupport::namedBy(&BadHeaderCase::name));

} // namespace
