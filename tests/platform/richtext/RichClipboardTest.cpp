/*
 * Checks what a copy puts on the clipboard and what a paste of each format brings into an editor.
 * The data comes from a whole editor copied to the application's clipboard, from CopySelection, or
 * from mime data filled by hand with a metafile, a file list or a native block. It then goes
 * through PasteFormat for one named format, or through PasteRichest or paste(), which pick the
 * format themselves. The result is read back from the target editor as plain text and as items. A
 * refused paste must return false and leave the target as it was. File lists carry only URLs, so
 * the files behind them must still exist when the paste runs.
 */
#include "platform/richtext/RichClipboard.h"

#include "platform/desktop/ClipboardFormats.h"
#include "platform/files/BoundedRead.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichEditor.h"
#include "richtext/RichTestSupport.h"
#include "support/CaseNames.h"
#include "support/TempDir.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextTable>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace platform;

// One test adds this to an editor's Options and the format suite hands it to CopySelection, so
// both copy with the same set of formats switched on.
constexpr unsigned kAutoCopy = rvoAutoCopyText | rvoAutoCopyRVF | rvoAutoCopyImage | rvoAutoCopyRTF;

// The items part of a dump: what a paste brings (not margins or background).
std::string itemsOf(const RichDocument &doc)
{
    // The first line of a dump is cut off. Without a line break find() gives npos, npos + 1 wraps
    // to 0, and the whole dump is returned.
    const std::string dump = richtest::dump(doc);
    return dump.substr(dump.find('\n') + 1);
}

TEST(RichClipboardTest, CopyInOneEditorAndPasteInAnotherKeepsEverything)
{
    RichEditor source;
    richtest::buildSample(source.richDocument());
    // The copy options are added to the editor's own ones, and before copy(), which has to see
    // them.
    source.setOptions(source.Options | kAutoCopy);
    source.selectAll();
    source.copy();
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->hasFormat("application/x-qz-richview"));
    // Two functions name the native type, one from the enum and one from the format's name. If
    // they drifted apart, data stored under one name would not be found under the other.
    EXPECT_EQ(ClipMimeType(ClipFormat::Native).toStdString(),
              ClipboardMimeType(RichViewFormatName));
    EXPECT_TRUE(clip->hasFormat("text/rtf"));

    RichEditor target;
    target.paste();
    EXPECT_EQ(itemsOf(target.richDocument()), itemsOf(source.richDocument()));
    // The styles came along with equal properties.
    for (const RichItem &item : target.richDocument().items())
        if (item.isText()) {
            // A style number is only an index into its own editor's sheet, so the record behind it
            // is looked up by value in the source's sheet instead of comparing numbers.
            EXPECT_TRUE(std::find(source.styles().TextStyles.begin(),
                                  source.styles().TextStyles.end(),
                                  target.styles().TextStyles[std::size_t(item.StyleNo)])
                        != source.styles().TextStyles.end());
        }
    // A single undo has to take back the whole paste, with its text, tables and pictures, not just
    // the last item.
    target.undo();
    EXPECT_EQ(target.toPlainText(), QString());
}

// One row of the format suite: the format to paste and what must arrive. The same source document
// serves all rows, so the rows differ only in what their format can carry.
struct FormatCase
{
    const char *name;
    ClipFormat format;
    QString text;  // what the paste shows as plain text
    int firstKind; // the kind of the first item pasted
};

class RichClipboardFormatTest : public testing::TestWithParam<FormatCase>
{
};

// "fett" in bold, a Cyrillic letter and a picture: every format keeps what it can carry.
TEST_P(RichClipboardFormatTest, EachFormatPastesOnItsOwn)
{
    RichEditor source;
    TextStyle bold = source.styles().TextStyles[0];
    bold.Style = rvfsBoldBit;
    const int boldNo = source.styles().addTextStyle(bold);
    // All three items share one paragraph, as only the first is written with true. That gives
    // "fett" at 0 to 3, the Cyrillic letter at 4 and the picture at 5.
    ItemWriter w(source.richDocument(), DocumentPart{});
    w.addText("fett", boldNo, 0, true);
    w.addText(QString(QChar(0x416)), 0, 0, false);
    w.addPicture(
        PictureInfo{GraphicRef{Graphic::fromBytes(GraphicKind::Bitmap, richtest::smallPng())}},
        0,
        false);
    const FormatCase &c = GetParam();
    QTextCursor selection(&source.richDocument().textDocument());
    // The bitmap row starts at 5, behind four letters and the Cyrillic one, so that only the
    // picture is selected. The other rows keep the anchor at 0 and select everything.
    if (c.format == ClipFormat::Bitmap) // the picture alone
        selection.setPosition(5);
    selection.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    const auto data = CopySelection(source.richDocument(), selection, kAutoCopy);
    ASSERT_TRUE(CanPaste(*data, c.format));

    RichEditor target;
    ASSERT_TRUE(PasteFormat(target, *data, c.format));
    EXPECT_EQ(target.toPlainText(), c.text);
    const auto items = target.richDocument().items();
    ASSERT_FALSE(items.empty());
    // A text item's StyleNo is its place in the sheet and may differ in the target, so all text is
    // folded to 0. Anything neither text nor picture becomes -99, which no row expects.
    EXPECT_EQ(items[0].StyleNo == rvsPicture ? rvsPicture
              : items[0].isText()            ? 0
                                             : -99,
              c.firstKind);
    // Bold is checked only for the two formats that carry formatting; plain text brings none
    // along. The style is read through the target's sheet, since the item's number counts there.
    if (c.firstKind == 0 && (c.format == ClipFormat::Native || c.format == ClipFormat::Rtf)) {
        EXPECT_EQ(target.styles().TextStyles[std::size_t(items[0].StyleNo)].Style, rvfsBoldBit);
    }
}

// Qt's plain text has this character where an inline object such as a picture stands, so an
// expected text also says whether and where the picture arrived.
const QString kObject(QChar::ObjectReplacementCharacter);

// The rows show what is lost on the way. Both text rows drop the picture, and the ANSI row also
// turns the Cyrillic letter, which its code page lacks, into one question mark. The bitmap row
// brings the picture without any text.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    RichClipboardFormatTest,
    testing::Values(
        FormatCase{"own format", ClipFormat::Native, "fett" + QString(QChar(0x416)) + kObject, 0},
        FormatCase{"rtf", ClipFormat::Rtf, "fett" + QString(QChar(0x416)) + kObject, 0},
        FormatCase{"unicode text", ClipFormat::UnicodeText, "fett" + QString(QChar(0x416)), 0},
        FormatCase{"ansi text", ClipFormat::Text, QStringLiteral("fett?"), 0},
        FormatCase{"bitmap", ClipFormat::Bitmap, kObject, rvsPicture}),
    testsupport::namedBy(&FormatCase::name));

TEST(RichClipboardTest, MetafilePastesAndDamagedMetafileIsRefused)
{
    QMimeData data;
    data.setData(ClipMimeType(ClipFormat::Metafile), richtest::smallPicture());
    RichEditor target;
    // Only a metafile is on offer, and it does not count as a bitmap. PasteRichest therefore has
    // to find its way to the metafile format.
    EXPECT_FALSE(CanPaste(data, ClipFormat::Bitmap));
    ASSERT_TRUE(PasteRichest(target, data));
    ASSERT_EQ(target.richDocument().items().size(), 1u);
    // The picture stays a metafile in the document and is not turned into pixels by the paste.
    EXPECT_EQ(target.richDocument().items()[0].Picture.Graphic.graphic->kind(),
              GraphicKind::Metafile);

    QMimeData junk;
    junk.setData(ClipMimeType(ClipFormat::Metafile), "no picture");
    // The type is right but the bytes are no picture. The paste reports failure, and the item
    // count stays at the 1 left by the good paste before.
    EXPECT_FALSE(PasteFormat(target, junk, ClipFormat::Metafile));
    EXPECT_EQ(target.richDocument().items().size(), 1u);
}

// A file list pastes each file by what it holds, whatever its name says: a picture as a
// picture named after the file, RTF read as RTF, other bytes as text in their encoding.
struct FileCase
{
    const char *name;
    const char *fileName;
    std::string bytes;
    QString text;     // what the paste shows as plain text
    int firstKind;    // the kind of the first item pasted
    bool firstIsBold; // RTF formatting arrived
};

class RichClipboardFileTest : public testing::TestWithParam<FileCase>
{
};

QUrl fileUrl(const std::string &path)
{
    return QUrl::fromLocalFile(QString::fromStdString(path));
}

TEST_P(RichClipboardFileTest, FileListPastesEachFileByItsContent)
{
    const FileCase &c = GetParam();
    testsupport::TempDir dir;
    // The mime data holds just the file's URL, so the file is written first and dir has to live
    // until the paste has read it.
    testsupport::writeFileBytes(dir.file(c.fileName), c.bytes);
    QMimeData data;
    data.setUrls({fileUrl(dir.file(c.fileName))});
    ASSERT_TRUE(CanPaste(data, ClipFormat::Files));

    RichEditor target;
    ASSERT_TRUE(PasteFormat(target, data, ClipFormat::Files));
    EXPECT_EQ(target.toPlainText(), c.text);
    const auto items = target.richDocument().items();
    ASSERT_FALSE(items.empty());
    // As in the format suite, every text item counts as 0 whatever its style number; other items
    // keep their kind.
    EXPECT_EQ(items[0].isText() ? 0 : items[0].StyleNo, c.firstKind);
    if (items[0].isPicture()) {
        // The name is the bare file name without its directory, and it keeps the misleading ending
        // of "foto.dat".
        EXPECT_EQ(items[0].Name, c.fileName);
        ASSERT_TRUE(items[0].Picture.Graphic.graphic);
        EXPECT_EQ(items[0].Picture.Graphic.graphic->size(), QSize(4, 3));
    } else {
        const TextStyle &style = target.styles().TextStyles[std::size_t(items[0].StyleNo)];
        EXPECT_EQ((style.Style & rvfsBoldBit) != 0, c.firstIsBold);
    }
    target.undo();
    EXPECT_EQ(target.toPlainText(), QString());
}

// The length is given because the text is full of zero bytes: a plain C string would end after the
// "G". Two bytes of byte order mark and seven characters of two bytes each make 16. The low byte
// comes first, so AC 20 is U+20AC, the euro sign.
const std::string kGruesseUtf16("\xFF\xFEG\0r\0\xFC\0\xDF\0e\0 \0\xAC\x20", 16);

// Each of the first three names contradicts the content, so a paste that went by the ending would
// fail. The ANSI literal is split before the "e" because that letter is a hex digit and would be
// read as part of the escape before it. Its byte 0x80 is the euro sign in Windows-1252.
INSTANTIATE_TEST_SUITE_P(Cases,
                         RichClipboardFileTest,
                         testing::Values(FileCase{"picture under another name",
                                                  "foto.dat",
                                                  richtest::smallPng().toStdString(),
                                                  kObject,
                                                  rvsPicture,
                                                  false},
                                         FileCase{"rtf named as text",
                                                  "brief.txt",
                                                  "{\\rtf1\\ansi{\\b fett} und mager}",
                                                  QStringLiteral("fett und mager"),
                                                  0,
                                                  true},
                                         FileCase{"ansi text named as rtf",
                                                  "notiz.rtf",
                                                  "Gr\xFC\xDF"
                                                  "e \x80",
                                                  QString::fromUtf8("Grüße €"),
                                                  0,
                                                  false},
                                         FileCase{"unicode text",
                                                  "unicode.txt",
                                                  kGruesseUtf16,
                                                  QString::fromUtf8("Grüße €"),
                                                  0,
                                                  false}),
                         testsupport::namedBy(&FileCase::name));

TEST(RichClipboardTest, FileListPastesFilesInOrderAndSkipsUnreadableOnes)
{
    testsupport::TempDir dir;
    testsupport::writeFileBytes(dir.file("a.png"), richtest::smallPng().toStdString());
    testsupport::writeFileBytes(dir.file("b.rtf"), "{\\rtf1\\ansi Text}");
    QMimeData data;
    // A missing file and a web address stand between two readable files. The paste has to carry on
    // past both and keep the list's order, picture first and text second.
    data.setUrls({fileUrl(dir.file("a.png")),
                  fileUrl(dir.file("fehlt.txt")),
                  QUrl(QStringLiteral("https://example.com/c.png")),
                  fileUrl(dir.file("b.rtf"))});
    RichEditor target;
    ASSERT_TRUE(PasteRichest(target, data));
    EXPECT_EQ(target.toPlainText(), kObject + QStringLiteral("Text"));

    // Nothing readable: nothing pasted, the editor unchanged.
    QMimeData missing;
    missing.setUrls({fileUrl(dir.file("fehlt.txt")), QUrl(QStringLiteral("https://example.com/"))});
    // CanPaste says yes although the file does not exist: a local URL in the list is enough.
    // Whether something can be read shows only in PasteFormat, which returns false here.
    EXPECT_TRUE(CanPaste(missing, ClipFormat::Files));
    EXPECT_FALSE(PasteFormat(target, missing, ClipFormat::Files));
    EXPECT_EQ(target.toPlainText(), kObject + QStringLiteral("Text"));
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.com/c.png"))});
    // With no local file in the list there is nothing to offer, so a web address alone is refused
    // at once.
    EXPECT_FALSE(CanPaste(remote, ClipFormat::Files));
}

// A native block is a four-byte length followed by the document's bytes. The rows vary the length,
// the bytes behind it, or both.
struct BlockCase
{
    const char *name;
    QByteArray block;
    std::size_t bytes; // what the block yields
};

QByteArray nativeDoc()
{
    RichDocument doc;
    ItemWriter(doc, DocumentPart{}).addText("Inhalt", 0, 0, true);
    const std::string bytes = SaveNative(doc);
    // The size is passed on because the saved bytes are binary and may hold zeros. The rows and
    // the test each call this function anew and compare sizes, so every save must come out equally
    // long.
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// Puts any length before a body, true or not. The header of an empty block is overwritten low byte
// first: 10 becomes 0A 00 00 00 and -8 becomes F8 FF FF FF. The shift works on the unsigned value,
// so the sign bit is handled as plain data.
QByteArray withLength(std::int32_t length, const QByteArray &body)
{
    QByteArray block = PackNativeBlock({});
    for (int i = 0; i < 4; ++i)
        block[i] = static_cast<char>((std::uint32_t(length) >> (8 * i)) & 0xFF);
    return block + body;
}

class RichClipboardBlockTest : public testing::TestWithParam<BlockCase>
{
};

TEST_P(RichClipboardBlockTest, MalformedOwnFormatBlocksPasteSafely)
{
    const BlockCase &c = GetParam();
    EXPECT_EQ(UnpackNativeBlock(c.block).size(), c.bytes);
    QMimeData data;
    data.setData(ClipMimeType(ClipFormat::Native), c.block);
    RichEditor target;
    const bool pasted = PasteFormat(target, data, ClipFormat::Native);
    // Only the complete document may paste. The row cut to 10 bytes does unpack, but those bytes
    // do not load, and the editor has to stay empty.
    EXPECT_EQ(pasted, c.bytes == std::size_t(nativeDoc().size()));
    EXPECT_EQ(target.toPlainText(), pasted ? QStringLiteral("Inhalt") : QString());
}

// A length beyond the block is cut to what is there, so 1 << 30 still yields the whole document. A
// negative length or a block shorter than its header yields nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    RichClipboardBlockTest,
    testing::Values(BlockCase{"whole",
                              PackNativeBlock(nativeDoc().toStdString()),
                              std::size_t(nativeDoc().size())},
                    BlockCase{"shorter than the length", QByteArray("\x05\x00", 2), 0},
                    BlockCase{"empty", QByteArray(), 0},
                    BlockCase{"length beyond the block",
                              withLength(1 << 30, nativeDoc()),
                              std::size_t(nativeDoc().size())},
                    BlockCase{"negative length", withLength(-8, nativeDoc()), 0},
                    BlockCase{"length cutting the document", withLength(10, nativeDoc()), 10}),
    testsupport::namedBy(&BlockCase::name));

} // namespace

namespace {

// A file list naming a device, a pipe or a file beyond the cap is never read: each goes in
// as a link to the file, and a small file beside them is still read.
TEST(RichClipboardTest, FileListInsertsLargeAndSpecialFilesAsLinks)
{
    testsupport::TempDir dir;
    testsupport::writeFileBytes(dir.file("klein.txt"), "klein");
    // Sparse: beyond the cap without taking the disk space.
    {
        testsupport::writeFileBytes(dir.file("gross.bin"), "");
        // One byte over the cap is the smallest size that must not be read. The file is created
        // empty first, since truncate() needs an existing one.
        ASSERT_EQ(::truncate(dir.file("gross.bin").c_str(), kMaxInputFileBytes + 1), 0);
    }
    // Opening a pipe for reading waits for a writer, and none ever comes here, so a paste that
    // tried it would hang the test. Reading /dev/zero would never reach an end.
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/dev/zero")),
                  fileUrl(dir.file("gross.bin")),
                  fileUrl(dir.file("pipe")),
                  fileUrl(dir.file("klein.txt"))});
    std::vector<std::string> links;
    RichEditor target;
    // Set before the paste, so that it sees each link as it goes in. The list is declared before
    // the editor and so outlives the handler that refers to it.
    target.OnReadHyperlink = [&](const std::string &link,
                                 const std::string &,
                                 int,
                                 int &,
                                 std::string &,
                                 std::string &) { links.push_back(link); };
    ASSERT_TRUE(PasteFormat(target, data, ClipFormat::Files));
    const QString text = target.toPlainText();
    // The three links show their bare file names, while the small file shows its content "klein"
    // and not "klein.txt".
    EXPECT_EQ(text, QStringLiteral("zerogross.binpipeklein")) << text.toStdString();
    // Exactly three links in list order: the small file was read and must not be reported as a
    // link as well.
    EXPECT_EQ(
        links,
        (std::vector<std::string>{"file:///dev/zero",
                                  QUrl::fromLocalFile(QString::fromStdString(dir.file("gross.bin")))
                                      .toString()
                                      .toStdString(),
                                  QUrl::fromLocalFile(QString::fromStdString(dir.file("pipe")))
                                      .toString()
                                      .toStdString()}));
}

} // namespace
