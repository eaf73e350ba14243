/*
 * Checks pasting HTML into the editor and where its pictures come from. A paste runs inside a
 * scope that installs a picture handler; the handler fetches from a local test server or reads a
 * file, and puts a framed sign where no picture can be had. Fetched pictures are shared within one
 * command only. The fixture records download reports and server hits, and the tests compare both
 * with the items in the document.
 */
#include "PictureServer.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/import/RVHtmlImport.h"
#include "platform/richtext/Graphic.h"
#include "support/EnvScope.h"
#include "support/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <vector>

using namespace office;
using platform::RichEditor;

namespace {

struct DownloadEvent
{
    // The command the report belongs to, or null for the closing report of a download.
    QObject *sender;
    std::string text;
};

// The command layer with an HTML importer, an editor and a server; downloads are recorded.
struct ImportFixture
{
    // Members are built in the order of declaration: temp must come before tmp, which points
    // TMPDIR at it, and both stand before the parts that may write temporary files.
    testsupport::TempDir temp;
    testsupport::EnvScope tmp{"TMPDIR", temp.path()};
    testsupport::PictureServer server;
    TRVAControlPanel panel;
    TRvHtmlImporter importer;
    RichEditor editor;
    QObject command;
    std::vector<DownloadEvent> downloads;

    ImportFixture()
    {
        InitRVActions();
        panel.setRVHTMLImporter(&importer);
        // The handler holds this, so the fixture must stay where it was built and not be copied or
        // moved.
        panel.Events().OnDownload = [this](QObject *sender, const std::string &text) {
            downloads.push_back({sender, text});
        };
        server.pictures["/pic.png"] = testsupport::smallPng();
        server.pictures["/PIC.PNG"] = testsupport::smallPng();
        server.pictures["/pic.png?w=200"] = testsupport::smallPng();
        server.pictures["/real.png"] = testsupport::smallPng();
    }
    // The body runs before the members are destroyed, so panel and importer still exist while the
    // actions are shut down.
    ~ImportFixture() { DoneRVActions(); }

    void clearEditor()
    {
        editor.selectEverything();
        editor.deleteSelection();
    }

    // Pastes the HTML as one command with the picture import installed.
    void paste(const QString &html)
    {
        // The handler lasts as long as this scope, so each call to paste counts as one command
        // with its own pictures.
        TPictureImportScope scope(editor, &command);
        PasteHTML(editor, html.toStdString());
    }

    std::vector<std::shared_ptr<const platform::Graphic>> pictures()
    {
        // The shared pointers keep the graphics alive even after the editor is cleared. An entry
        // may be null, so callers check it first.
        std::vector<std::shared_ptr<const platform::Graphic>> out;
        for (const platform::RichItem &item : editor.richDocument().items())
            if (item.isPicture())
                out.push_back(item.Picture.Graphic.graphic);
        return out;
    }
};

// The invalid sign framed to width x height: white, the sign at (1, 1) inside a white frame,
// a grey border round it all.
void expectFramedSign(const QImage &image, const QImage &sign, QSize size)
{
    // A failed ASSERT leaves only this helper and not the calling test. The size has to match
    // first, since the loops below index pixels by it.
    ASSERT_EQ(image.size(), size);
    const QRgb grey = qRgb(0x80, 0x80, 0x80);
    const QRgb white = qRgb(255, 255, 255);
    for (int x = 0; x < size.width(); ++x) {
        EXPECT_EQ(image.pixel(x, 0), grey);
        EXPECT_EQ(image.pixel(x, size.height() - 1), grey);
    }
    for (int y = 0; y < size.height(); ++y) {
        EXPECT_EQ(image.pixel(0, y), grey);
        EXPECT_EQ(image.pixel(size.width() - 1, y), grey);
    }
    const int sw = sign.width();
    const int sh = sign.height();
    // The white frame covers the sign's outermost pixels instead of widening it, so its upper and
    // lower edges lie in rows 1 and sh.
    for (int i = 1; i <= sw; ++i) {
        EXPECT_EQ(image.pixel(i, 1), white);
        EXPECT_EQ(image.pixel(i, sh), white);
    }
    // Only the inside of the sign is compared, shifted by its place at (1, 1): image pixel (2, 2)
    // is sign pixel (1, 1).
    for (int x = 2; x < sw; ++x)
        for (int y = 2; y < sh; ++y)
            ASSERT_EQ(image.pixel(x, y), sign.pixel(x - 1, y - 1)) << x << "," << y;
    // Just beyond the sign the area is filled with white. The point must lie inside the grey
    // border, so the image has to be clearly larger than the sign.
    EXPECT_EQ(image.pixel(sw + 2, sh + 2), white);
}

} // namespace

TEST(RVHtmlImport, AWebPictureIsFetchedOncePerCommandAndReported)
{
    ImportFixture f;
    const QString address = f.server.base() + "/pic.png";
    // The fixture does not provide /PIC.png in this spelling, so the second picture must come from
    // the first fetch.
    const QString html = QStringLiteral("<p>A<img src=\"%1\">B<img src=\"%2\"></p>")
                             .arg(address, f.server.base() + "/PIC.png");
    f.paste(html);
    EXPECT_EQ(f.server.hits.value("/pic.png"), 1) << "one fetch for both (case ignored)";
    ASSERT_EQ(f.pictures().size(), 2u);
    for (const auto &graphic : f.pictures()) {
        ASSERT_TRUE(graphic && graphic->isValid());
        EXPECT_EQ(graphic->size(), QSize(7, 5));
    }
    // Start with command and address, progress, the empty text, the end without a command.
    ASSERT_GE(f.downloads.size(), 4u);
    EXPECT_EQ(f.downloads.front().sender, &f.command);
    EXPECT_EQ(f.downloads.front().text, address.toStdString());
    EXPECT_TRUE(std::any_of(f.downloads.begin(), f.downloads.end(), [&](const DownloadEvent &e) {
        return e.sender == &f.command && e.text.starts_with("image/png ") && e.text.ends_with("%");
    }));
    const DownloadEvent &last = f.downloads.back();
    EXPECT_EQ(last.sender, nullptr);
    EXPECT_EQ(last.text, address.toStdString());
    // The empty text marks the end of the wait and may come just once; it is the last but one
    // report, still sent with the command.
    EXPECT_EQ(std::count_if(f.downloads.begin(),
                            f.downloads.end(),
                            [](const DownloadEvent &e) { return e.text.empty(); }),
              1);
    const DownloadEvent &waitEnd = f.downloads[f.downloads.size() - 2];
    EXPECT_EQ(waitEnd.sender, &f.command);
    EXPECT_EQ(waitEnd.text, "");
    EXPECT_FALSE(f.editor.OnImportPicture) << "the command's handler goes with it";
    EXPECT_FALSE(PictureImportActive());

    // The next command fetches again.
    f.paste(QStringLiteral("<p><img src=\"%1\"></p>").arg(address));
    // The hits were not cleared, so 2 means one new fetch: the picture kept by the first command
    // was not used again.
    EXPECT_EQ(f.server.hits.value("/pic.png"), 2);
}

TEST(RVHtmlImport, PicturesComeFromTheirPlaceOrAsTheFramedInvalidSign)
{
    ImportFixture f;
    // The blank in the folder name makes the file address below need %20, which the importer has
    // to turn back.
    const std::string folder = f.temp.file("mit Blank");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    testsupport::writeFileBytes(folder + "/bild.png", testsupport::smallPng().toStdString());
    // Without an extension only the content can tell that this is a picture.
    testsupport::writeFileBytes(f.temp.file("ohneendung"), testsupport::smallPng().toStdString());
    // Opening a named pipe for reading normally waits for a writer, so an importer that simply
    // opened it would hang here.
    ASSERT_EQ(::mkfifo(f.temp.file("pipe.png").c_str(), 0600), 0);
    QString fileUrl = QStringLiteral("file://") + QString::fromStdString(folder + "/bild.png");
    fileUrl.replace(' ', "%20");
    struct Case
    {
        QString src;
        QString fetched; // the request the server must see once; empty: none
        bool valid;
    };
    const QString web = f.server.base();
    // The fourth address is missing on the server, so it is requested once and still ends as the
    // sign. In the third, only the embedded address may be requested.
    const Case cases[] = {
        {web + "/PIC.PNG", "/PIC.PNG", true},
        {web + "/pic.png?w=200", "/pic.png?w=200", true},
        {web + "/weiter?ziel=" + web + "/real.png", "/real.png", true},
        {web + "/fehlt.png?w=200", "/fehlt.png?w=200", false},
        {fileUrl, "", true},
        {QString::fromStdString(f.temp.file("ohneendung")), "", true},
        {QString::fromStdString(f.temp.file("pipe.png")), "", false},
        {QString::fromStdString(f.temp.file("fehlt.png")), "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.src.toStdString());
        f.clearEditor();
        // Hits from the previous case would otherwise count in the total.
        f.server.hits.clear();
        f.paste(QStringLiteral("<p><img src=\"%1\" width=\"40\" height=\"30\"></p>").arg(c.src));
        ASSERT_EQ(f.pictures().size(), 1u);
        const auto graphic = f.pictures().front();
        ASSERT_TRUE(graphic && graphic->isValid());
        // A real picture keeps its own 7 x 5 pixels in spite of the size given in the tag; only
        // the sign is framed to 40 x 30.
        if (c.valid)
            EXPECT_EQ(graphic->size(), QSize(7, 5));
        else
            expectFramedSign(graphic->image().convertToFormat(QImage::Format_RGB32),
                             f.editor.styles().InvalidPicture.convertToFormat(QImage::Format_RGB32),
                             QSize(40, 30));
        const int expectedHits = c.fetched.isEmpty() ? 0 : 1;
        // Summing over all addresses also catches a needless request, such as one for /weiter next
        // to /real.png.
        int total = 0;
        for (int n : f.server.hits)
            total += n;
        EXPECT_EQ(total, expectedHits);
        if (!c.fetched.isEmpty()) {
            EXPECT_EQ(f.server.hits.value(c.fetched), 1);
        }
    }
    // Without a size the sign comes as it is.
    f.clearEditor();
    f.paste(QStringLiteral("<p><img src=\"%1\"></p>").arg(web + "/fehlt.png"));
    ASSERT_EQ(f.pictures().size(), 1u);
    EXPECT_EQ(f.pictures().front()->size(), f.editor.styles().InvalidPicture.size());
    // No temporary file is left behind.
    EXPECT_TRUE(
        QDir(QString::fromStdString(f.temp.path())).entryList({"tmp*"}, QDir::Files).isEmpty());
}

TEST(RVHtmlImport, AnEditorWithItsOwnHandlerKeepsIt)
{
    ImportFixture f;
    int asked = 0;
    // Set before the paste, so the scope finds the editor's handler taken and must leave it alone.
    // The 3 x 3 picture therefore comes from here and the server sees no request.
    f.editor.OnImportPicture =
        [&](const QString &, int, int, std::shared_ptr<const platform::Graphic> &graphic, bool &) {
            ++asked;
            graphic = platform::Graphic::fromImage(QImage(3, 3, QImage::Format_RGB32));
        };
    f.paste(QStringLiteral("<p><img src=\"%1/pic.png\"></p>").arg(f.server.base()));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(f.server.hits.isEmpty());
    EXPECT_TRUE(f.editor.OnImportPicture);
    EXPECT_FALSE(PictureImportActive());
}

TEST(RVHtmlImport, PasteHtmlInsertsTheFragmentAsTheEditorReadsIt)
{
    ImportFixture f;
    // A fragment whose end lies beyond the block: up to the last item.
    const std::string body = "<html><body><!--StartFragment--><p>Eins</p><p>Zwei</p></body></html>";
    char header[200];
    // The offsets are padded to ten digits, so the header is 105 bytes long whatever the numbers
    // are. The offsets can thus be worked out before the header exists.
    const int headerSize = 105;
    // The body has 68 bytes, so the block ends at 173, while EndFragment says 673. StartFragment
    // is 105 + 32 = 137, the first <p>.
    std::snprintf(header,
                  sizeof header,
                  "Version:0.9\r\nStartHTML:%010d\r\nEndHTML:%010d\r\nStartFragment:%010d\r\n"
                  "EndFragment:%010d\r\n",
                  headerSize,
                  headerSize + int(body.size()),
                  headerSize + int(body.find("<p>")),
                  headerSize + int(body.size()) + 500);
    // If the header text changes, the offsets no longer fit; this stops the test before it checks
    // a wrong block.
    ASSERT_EQ(std::strlen(header), std::size_t(headerSize));
    PasteHTML(f.editor, std::string(header) + body);
    EXPECT_EQ(f.editor.toPlainText(), "Eins\nZwei");

    // Unicode-only reading gives Unicode text items.
    RichEditor unicode;
    unicode.RTFReadUnicode = platform::UnicodeReadMode::UnicodeOnly;
    // The bytes are UTF-8. The literal is split after \x9F because the following e would be read
    // as a further hexadecimal digit.
    PasteHTML(unicode,
              std::string("<p>Gr\xC3\xBC\xC3\x9F"
                          "e <b>fett</b></p>"));
    int textItems = 0;
    for (const platform::RichItem &item : unicode.richDocument().items()) {
        if (!item.isText())
            continue;
        ++textItems;
        EXPECT_TRUE(unicode.styles().TextStyles[std::size_t(item.StyleNo)].Unicode)
            << item.Text.toStdString();
    }
    // Normal and bold text need different styles, hence at least two items. It also shows that the
    // loop had something to check.
    EXPECT_GE(textItems, 2);

    // Without an importer nothing happens.
    f.panel.setRVHTMLImporter(nullptr);
    RichEditor untouched;
    PasteHTML(untouched, std::string("<p>Text</p>"));
    EXPECT_TRUE(untouched.toPlainText().isEmpty());
}

TEST(RVHtmlImport, OnlyAnEmbeddedAddressReplacesTheWebAddress)
{
    // Only a full scheme with :// after the start counts, in either case of letters, so http-bild
    // changes nothing. The first one found wins and takes the rest along: the address at b.de
    // keeps its own embedded c.de address.
    const std::pair<QString, QString> cases[] = {
        {"http://a.de/pic.png?w=200", "http://a.de/pic.png?w=200"},
        {"http://a.de/pic.png?name=http-bild", "http://a.de/pic.png?name=http-bild"},
        {"http://a.de/weiter?ziel=https://b.de/p.png", "https://b.de/p.png"},
        {"https://a.de/weiter?x=1&ziel=HTTP://b.de/p.png", "HTTP://b.de/p.png"},
        {"http://a.de/weiter?u=https://b.de/q?u=http://c.de/r.png",
         "https://b.de/q?u=http://c.de/r.png"},
        {"http://a.de/pic.png", "http://a.de/pic.png"},
    };
    for (const auto &[location, fetched] : cases)
        EXPECT_EQ(PictureFetchAddress(location), fetched) << location.toStdString();
}
