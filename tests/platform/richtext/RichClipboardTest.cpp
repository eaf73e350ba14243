#include "platform/richtext/RichClipboard.h"

#include "platform/ClipboardFormats.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichEditor.h"
#include "richtext/RichTestSupport.h"
#include "support/CaseNames.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

using namespace platform;

constexpr unsigned kAutoCopy = rvoAutoCopyText | rvoAutoCopyRVF | rvoAutoCopyImage | rvoAutoCopyRTF;

// The items part of a dump: what a paste brings (not margins or background).
std::string itemsOf(const RichDocument &doc)
{
    const std::string dump = richtest::dump(doc);
    return dump.substr(dump.find('\n') + 1);
}

TEST(RichClipboardTest, CopyInOneEditorAndPasteInAnotherKeepsEverything)
{
    RichEditor source;
    richtest::buildSample(source.richDocument());
    source.setOptions(source.Options | kAutoCopy);
    source.selectAll();
    source.copy();
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->hasFormat("application/x-qz-richview"));
    EXPECT_EQ(ClipMimeType(ClipFormat::Native).toStdString(),
              ClipboardMimeType(RichViewFormatName));
    EXPECT_TRUE(clip->hasFormat("text/rtf"));

    RichEditor target;
    target.paste();
    EXPECT_EQ(itemsOf(target.richDocument()), itemsOf(source.richDocument()));
    // The styles came along with equal properties.
    for (const RichItem &item : target.richDocument().items())
        if (item.isText()) {
            EXPECT_TRUE(std::find(source.styles().TextStyles.begin(),
                                  source.styles().TextStyles.end(),
                                  target.styles().TextStyles[std::size_t(item.StyleNo)])
                        != source.styles().TextStyles.end());
        }
    target.undo();
    EXPECT_EQ(target.toPlainText(), QString());
}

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
    ItemWriter w(source.richDocument(), DocumentPart{});
    w.addText("fett", boldNo, 0, true);
    w.addText(QString(QChar(0x416)), 0, 0, false);
    w.addPicture(
        PictureInfo{GraphicRef{Graphic::fromBytes(GraphicKind::Bitmap, richtest::smallPng())}},
        0,
        false);
    const FormatCase &c = GetParam();
    QTextCursor selection(&source.richDocument().textDocument());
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
    EXPECT_EQ(items[0].StyleNo == rvsPicture ? rvsPicture
              : items[0].isText()            ? 0
                                             : -99,
              c.firstKind);
    if (c.firstKind == 0 && (c.format == ClipFormat::Native || c.format == ClipFormat::Rtf)) {
        EXPECT_EQ(target.styles().TextStyles[std::size_t(items[0].StyleNo)].Style, rvfsBoldBit);
    }
}

const QString kObject(QChar::ObjectReplacementCharacter);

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
    EXPECT_FALSE(CanPaste(data, ClipFormat::Bitmap));
    ASSERT_TRUE(PasteRichest(target, data));
    ASSERT_EQ(target.richDocument().items().size(), 1u);
    EXPECT_EQ(target.richDocument().items()[0].Picture.Graphic.graphic->kind(),
              GraphicKind::Metafile);

    QMimeData junk;
    junk.setData(ClipMimeType(ClipFormat::Metafile), "no picture");
    EXPECT_FALSE(PasteFormat(target, junk, ClipFormat::Metafile));
    EXPECT_EQ(target.richDocument().items().size(), 1u);
}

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
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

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
    EXPECT_EQ(pasted, c.bytes == std::size_t(nativeDoc().size()));
    EXPECT_EQ(target.toPlainText(), pasted ? QStringLiteral("Inhalt") : QString());
}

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
