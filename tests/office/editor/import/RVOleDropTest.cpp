/*
 * Checks how a rich text editor handles dropped data by running real drops against a local picture
 * server. Each editor test builds a fixture of its own, drops text or HTML, then reads the
 * editor's content, the server's hit counts and the doDefault flag. That flag is the contract
 * throughout: it ends false when the drop handler did the paste itself and true when the editor is
 * to do it. The last test needs no editor and checks only how clipboard blocks are turned into
 * streams.
 */
#include "PictureServer.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/import/RVHtmlImport.h"
#include "editor/import/RVOleDrop.h"
#include "platform/richtext/Graphic.h"
#include "support/EnvScope.h"
#include "support/TempDir.h"
#include "support/WidgetEvents.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace office;
using platform::ClipFormat;
using platform::RichEditor;

namespace {

// Member order matters: temp must exist before tmp reads its path, and form before the editor and
// drop handler that take it as parent. Destruction runs in reverse, so the form goes before the
// importer, panel and server.
struct DropFixture
{
    testsupport::TempDir temp;
    testsupport::EnvScope tmp{"TMPDIR", temp.path()};
    testsupport::PictureServer server;
    TRVAControlPanel panel;
    TRvHtmlImporter importer;
    QWidget form;
    RichEditor *editor = new RichEditor(&form);
    THTMLOleDrop *drop = new THTMLOleDrop(&form);

    DropFixture()
    {
        InitRVActions();
        panel.setRVHTMLImporter(&importer);
        server.pictures["/pic.png"] = testsupport::smallPng();
        auto *layout = new QVBoxLayout(&form);
        layout->addWidget(editor);
        form.resize(400, 300);
        drop->Attach(*editor);
        testsupport::showActive(&form);
    }
    // The destructor body runs before any member is destroyed, so the panel and form still exist
    // during DoneRVActions.
    ~DropFixture() { DoneRVActions(); }

    int pictureCount()
    {
        int n = 0;
        // Counts only pictures whose graphic is present and valid, so an item whose picture never
        // loaded adds nothing.
        for (const platform::RichItem &item : editor->richDocument().items())
            n += item.isPicture() && item.Picture.Graphic.graphic
                 && item.Picture.Graphic.graphic->isValid();
        return n;
    }
};

} // namespace

TEST(RVOleDrop, PlainTextIsLeftToTheEditor)
{
    DropFixture f;
    bool sawDefault = false;
    // The installed handler is copied first so that the wrapper can call it and then record its
    // verdict. As sawDefault starts false, a wrapper that never ran fails the test too.
    const auto handler = f.editor->OnDrop;
    f.editor->OnDrop = [&](const QMimeData &data, bool here, bool &doDefault) {
        handler(data, here, doDefault);
        sawDefault = doDefault;
    };
    QMimeData data;
    data.setText(QStringLiteral("Hallo"));
    const QPoint at = f.editor->cursorRect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.editor->viewport(), &enter);
    QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.editor->viewport(), &event);
    EXPECT_TRUE(sawDefault);
    EXPECT_EQ(f.editor->toPlainText(), "Hallo");
    EXPECT_EQ(f.drop->WaitPanel(), nullptr);
}

TEST(RVOleDrop, DroppedHtmlFetchesEachPictureOnceUnderTheNotice)
{
    DropFixture f;
    bool noticeShown = false;
    // Runs while Drop is still waiting for the picture, the only moment the notice can be
    // observed; the result is kept and asserted afterwards.
    f.server.onRequest = [&](const QString &) {
        QLabel *notice = f.drop->WaitPanel();
        // Dividing by 10 gives the centring some tolerance: for a form 400 wide, a centre from 200
        // to 209 passes.
        noticeShown = notice && notice->isVisible() && notice->text() == "Download der Daten.."
                      && notice->size() == QSize(185, 41)
                      && notice->geometry().center().x() / 10 == f.form.width() / 2 / 10;
    };
    QMimeData data;
    const QString picture = f.server.base() + "/pic.png";
    // One arg call fills both %1 markers, so two images share an address: one hit, yet two
    // pictures.
    data.setHtml(QStringLiteral("<p>Bild <img src=\"%1\"> und <img src=\"%1\"></p>").arg(picture));
    bool doDefault = true;
    f.drop->Drop(*f.editor, data, false, doDefault);
    EXPECT_FALSE(doDefault);
    EXPECT_EQ(f.server.hits.value("/pic.png"), 1);
    EXPECT_TRUE(noticeShown);
    EXPECT_EQ(f.drop->WaitPanel(), nullptr) << "the notice goes when the paste ends";
    EXPECT_EQ(f.pictureCount(), 2);
    EXPECT_FALSE(f.editor->OnImportPicture);
    EXPECT_FALSE(PictureImportActive());

    // The editor's own drag and drop is its own.
    doDefault = true;
    f.drop->Drop(*f.editor, data, true, doDefault);
    EXPECT_TRUE(doDefault);
    EXPECT_EQ(f.server.hits.value("/pic.png"), 1);
}

TEST(RVOleDrop, AnEditorsOwnPictureHandlerIsKept)
{
    DropFixture f;
    int asked = 0;
    // Unlike the built-in download, this handler is asked once per image, even for a repeated
    // address.
    f.editor->OnImportPicture =
        [&](const QString &, int, int, std::shared_ptr<const platform::Graphic> &graphic, bool &) {
            ++asked;
            graphic = platform::Graphic::fromImage(QImage(3, 3, QImage::Format_RGB32));
        };
    QMimeData data;
    data.setHtml(QStringLiteral("<p><img src=\"%1/pic.png\"><img src=\"%1/pic.png\"></p>")
                     .arg(f.server.base()));
    bool doDefault = true;
    f.drop->Drop(*f.editor, data, false, doDefault);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(f.server.hits.isEmpty());
    EXPECT_TRUE(f.editor->OnImportPicture);
    EXPECT_EQ(f.pictureCount(), 2);
}

TEST(RVOleDrop, FormatStreamsAreBoundedByTheirBlock)
{
    struct Case
    {
        ClipFormat format;
        QByteArray block;
        std::optional<QByteArray> stream;
    };
    // Native blocks start with a four-byte little-endian length. E8 03 00 00 announces 1000 bytes
    // but three follow, so the stream is just "xyz"; a two-byte block cannot hold the length and
    // yields an empty stream. HTML has no prefix. Explicit sizes keep the zero bytes in the
    // literals.
    const Case cases[] = {
        {ClipFormat::Native, platform::PackNativeBlock("abc"), QByteArray("abc")},
        {ClipFormat::Native, QByteArray("\x03\0", 2), QByteArray()},
        {ClipFormat::Native, QByteArray("\xE8\x03\0\0xyz", 7), QByteArray("xyz")},
        {ClipFormat::Html, QByteArray("<p>ganz</p>"), QByteArray("<p>ganz</p>")},
    };
    for (const Case &c : cases) {
        QMimeData data;
        data.setData(platform::ClipMimeType(c.format), c.block);
        EXPECT_TRUE(THTMLOleDrop::HasFormat(data, c.format));
        EXPECT_EQ(THTMLOleDrop::GetFormatStream(data, c.format), c.stream)
            << c.block.toHex().toStdString();
        // A format that is absent gives no value at all, distinct from the empty stream of a block
        // that is too short.
        EXPECT_FALSE(THTMLOleDrop::GetFormatStream(data, ClipFormat::Rtf).has_value());
    }
}
