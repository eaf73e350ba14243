/*
 * Exercises a RichEditor on documents held in memory, by way of its RTF and native formats, the
 * clipboard, drag and drop, its event hooks and direct edits. The tests share a fixture that holds
 * an editor and the number of a link style added in SetUp; the picture and line suites add a
 * parameter to it. A typical test builds content with ItemWriter or loads RTF, clears the undo
 * history so that later undo calls count just the action under test, acts, and reads the items
 * back. Hooks are lambdas that record their arguments in local vectors, so the order of calls is
 * checked along with their values.
 */
#include "platform/richtext/RichEditor.h"

#include "platform/desktop/ClipboardFormats.h"
#include "platform/richtext/NativeFormat.h"

#include "richtext/RichTestSupport.h"
#include "support/CaseNames.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace platform;
using richtest::ResizerRegistration;
using richtest::ShrinkingResizer;
using testsupport::namedBy;

// Gives a bare picture group without an RTF header, so it has to be embedded: linkedRtf puts it
// into a field result, the pasted RTF case wraps it in a document of its own.
std::string pictureRtf()
{
    return "{\\pict\\pngblip\\picw4\\pich3 " + richtest::smallPng().toHex().toStdString() + "}";
}

// A text link, a link in the second cell of a table and a linked picture.
std::string linkedRtf()
{
    // The three hosts differ in their first letter, which the read handler later cuts out to build
    // its tags. The order text, table cell, picture is the order the expected lists rely on.
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\r\n"
           "Vor {\\field{\\*\\fldinst{HYPERLINK \"http://a.example/\"}}{\\fldrslt{Erster}}}"
           " Mitte\\par\r\n"
           "\\trowd\\cellx2000\\cellx4000\\intbl Zelle\\cell\\intbl "
           "{\\field{\\*\\fldinst{HYPERLINK \"http://b.example/\"}}{\\fldrslt{Zweiter}}}"
           "\\cell\\row\r\n"
           "\\pard{\\field{\\*\\fldinst{HYPERLINK \"http://p.example/\"}}{\\fldrslt{"
           + pictureRtf() + "}}}\\par\r\n}";
}

// Every linked item of the document and its cells: "text=tag" (pictures as "[picture]").
std::vector<std::string> links(RichDocument &document)
{
    std::vector<std::string> out;
    // The lambda calls itself for nested cells, so it needs a named std::function; a lambda
    // declared with auto could not refer to itself in its own initialiser. The captures by
    // reference hold because walk runs only inside this function.
    std::function<void(const DocumentPart &)> walk = [&](const DocumentPart &part) {
        for (const RichItem &item : document.items(part)) {
            // A table contributes its cells row by row and no entry of its own, which keeps the
            // result in reading order. Items with an empty tag are dropped.
            if (item.StyleNo == rvsTable) {
                for (int r = 0; r < item.Table->rows(); ++r)
                    for (int c = 0; c < item.Table->columns(); ++c)
                        walk(DocumentPart{item.Table, r, c});
            } else if (!item.Tag.empty()) {
                // The text item "Zweiter" with the tag "tag:b" becomes "Zweiter=tag:b".
                out.push_back(
                    (item.isPicture() ? std::string("[picture]") : item.Text.toStdString()) + "="
                    + item.Tag);
            }
        }
    };
    // An empty DocumentPart stands for the top level of the document; cells are addressed by
    // table, row and column.
    walk({});
    return out;
}

class RichEditorTransfer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A copy of style 0 that differs in the jump flag and the colour. The number returned by
        // addTextStyle is what items carry as their StyleNo.
        TextStyle link = editor.styles().TextStyles[0];
        link.Jump = true;
        link.Color = clBlue;
        linkStyle = editor.styles().addTextStyle(link);
    }

    RichEditor editor;
    // Index into the editor's text styles. It is valid from SetUp on; before that it would name
    // the plain style.
    int linkStyle = 0;
};

// Loading asks the read event for every link, cells and pictures included, and takes the
// style and tag it gives; saving asks the write event with each link's item and writes the
// target it gives, which a second load reads back.
TEST_F(RichEditorTransfer, HyperlinkEventsSeeTheTagsOnLoadAndSave)
{
    std::vector<std::string> read;
    // The style number and the tag are passed by reference and are the handler's answer; the
    // unnamed string parameters are left as they come.
    editor.OnReadHyperlink = [&](const std::string &target,
                                 const std::string &,
                                 int docFormat,
                                 int &styleNo,
                                 std::string &tag,
                                 std::string &) {
        read.push_back(target + " " + std::to_string(docFormat));
        styleNo = linkStyle;
        tag = "tag:" + target.substr(7, 1);
    };
    ASSERT_TRUE(editor.loadRtf(linkedRtf()));
    // The figure after the blank is the docFormat argument, the same for the three links since
    // they come from one RTF load.
    EXPECT_EQ(read,
              (std::vector<std::string>{
                  "http://a.example/ 1", "http://b.example/ 1", "http://p.example/ 1"}));
    EXPECT_EQ(links(editor.richDocument()),
              (std::vector<std::string>{"Erster=tag:a", "Zweiter=tag:b", "[picture]=tag:p"}));
    // This looks at the top level only, so the link in the cell is not reached. The comparison
    // above has already shown that an item "Erster" exists, so the condition is met at least once.
    for (const RichItem &item : editor.richDocument().items()) {
        if (item.Text == "Erster") {
            EXPECT_EQ(item.StyleNo, linkStyle);
        }
    }
    // Loading replaces the document and is not an edit: it must leave neither the modified flag
    // nor an undo step.
    EXPECT_FALSE(editor.modified());
    EXPECT_FALSE(editor.canUndo());

    std::vector<std::string> written;
    editor.OnWriteHyperlink = [&](const DocumentPart &part,
                                  int item,
                                  int saveFormat,
                                  std::string &target,
                                  std::string &extras) {
        // The item number counts within the given part, so the list has to be fetched for that
        // same part; the cell's link would be looked up wrongly in the top-level list.
        const std::vector<RichItem> items = editor.richDocument().items(part);
        // ASSERT macros return from the enclosing function, here the lambda. A bad index therefore
        // ends this one call before it is used as a subscript, while the save goes on.
        ASSERT_GE(item, 0);
        ASSERT_LT(item, static_cast<int>(items.size()));
        // The target arrives filled with the item's tag, so a handler that changed nothing would
        // have the tag itself written.
        EXPECT_EQ(items[static_cast<std::size_t>(item)].Tag, target);
        EXPECT_EQ(saveFormat, rvsfRTF);
        // Recorded before the target is overwritten below, so the list shows what the editor
        // passed in.
        written.push_back(target + (part.isCell() ? " in a cell" : ""));
        target = "https://out.example/" + target.substr(4);
        extras = "\\o \"Tipp\"";
    };
    const std::string rtf = editor.saveRtf();
    EXPECT_EQ(written, (std::vector<std::string>{"tag:a", "tag:b in a cell", "tag:p"}));
    // The backslash is the escape character of RTF, so the single one in the extras has to appear
    // doubled in the saved text, or a reader would take \o for a control word.
    EXPECT_NE(rtf.find("HYPERLINK \"https://out.example/b\" \\\\o \"Tipp\""), std::string::npos)
        << rtf;

    // The second editor has no read handler, so its tags are the targets exactly as they stand in
    // the file.
    RichEditor second;
    ASSERT_TRUE(second.loadRtf(rtf));
    EXPECT_EQ(links(second.richDocument()),
              (std::vector<std::string>{"Erster=https://out.example/a",
                                        "Zweiter=https://out.example/b",
                                        "[picture]=https://out.example/p"}));
}

// With no read handler the target itself becomes the tag, and text that is not RTF is refused by
// both loading and inserting.
TEST_F(RichEditorTransfer, WithoutHandlersLinksKeepTheirTargetsAndNoRtfIsRefused)
{
    ASSERT_TRUE(editor.loadRtf(linkedRtf()));
    EXPECT_EQ(links(editor.richDocument()),
              (std::vector<std::string>{"Erster=http://a.example/",
                                        "Zweiter=http://b.example/",
                                        "[picture]=http://p.example/"}));
    // Compared after both refusals: a load that emptied the document before noticing the bad input
    // would show up here.
    const QString before = editor.toPlainText();
    EXPECT_FALSE(editor.loadRtf("plain words"));
    EXPECT_FALSE(editor.insertRtf("plain words"));
    EXPECT_EQ(editor.toPlainText(), before);
}

// One way for a picture to arrive. The formats are filled in by a function, so images and native
// data are made while the test runs and not when the list of cases is built.
struct TransferCase
{
    const char *name;
    std::function<void(QMimeData &)> fill;
    bool drop;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base beside the one inherited from the fixture.
class RichEditorPictureTransfer : public RichEditorTransfer,
                                  public ::testing::WithParamInterface<TransferCase>
{
};

// A picture that arrives by paste or drop, whatever its format, is inserted as a picture item
// that the registered resizer saw, as one undo step.
TEST_P(RichEditorPictureTransfer, PassesTheResizer)
{
    ItemWriter(editor.richDocument(), DocumentPart{}).addText("Text", 0, 0, true);
    editor.clearUndo();
    // The editor gets a size and is shown so that the caret rectangle used as the drop point below
    // lies in a visible viewport.
    editor.resize(300, 200);
    editor.show();
    QTextCursor c = editor.textCursor();
    // Position 2 is in the middle of "Text", so the picture splits the item into "Te" and "xt".
    // That makes the undo check stricter, as the halves must become one item again.
    c.setPosition(2);
    editor.setTextCursor(c);
    // Has to exist before the paste or drop, since the picture is resized while it is being
    // inserted.
    ResizerRegistration registration;
    QMimeData data;
    GetParam().fill(data);

    if (GetParam().drop) {
        const QPoint at = editor.cursorRect().center();
        // The enter event is needed first: QApplication passes a drop on to the widget that
        // accepted the enter before it. Both go to the viewport, where a scroll area receives its
        // mouse and drag events.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.viewport(), &drop);
    } else {
        // The clipboard takes ownership of the object it is given, so it needs one from the heap;
        // data lives on the stack and would be deleted twice.
        auto *copy = new QMimeData;
        for (const QString &format : data.formats())
            copy->setData(format, data.data(format));
        // An image set with setImageData is held as an object and not as bytes, so the loop over
        // the formats does not carry it across.
        if (data.hasImage())
            copy->setImageData(data.imageData());
        QGuiApplication::clipboard()->setMimeData(copy);
        editor.paste();
    }

    std::vector<QSize> sizes;
    for (const RichItem &item : editor.richDocument().items())
        if (item.isPicture())
            sizes.push_back(item.Picture.Graphic.graphic->size());
    // The size is that of the stored graphic, not its display size, so the result of the resizer
    // must really have replaced the picture. A list of one also rules out a second insertion.
    EXPECT_EQ(sizes, std::vector<QSize>{QSize(2, 2)});
    // One call per transfer: a picture sent through the resizer twice would fail here even if its
    // size came out right.
    EXPECT_EQ(ShrinkingResizer::seen, 1);
    // A single undo has to remove the picture and join the halves of the text.
    editor.undo();
    EXPECT_EQ(editor.richDocument().itemCount(), 1);
    EXPECT_EQ(editor.toPlainText(), "Text");
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    RichEditorPictureTransfer,
    ::testing::Values(
        TransferCase{"PastedImage",
                     [](QMimeData &d) { d.setImageData(QImage::fromData(richtest::smallPng())); },
                     false},
        TransferCase{"DroppedImage",
                     [](QMimeData &d) { d.setImageData(QImage::fromData(richtest::smallPng())); },
                     true},
        TransferCase{"PastedRtf",
                     [](QMimeData &d) {
                         // The picture group is wrapped in a minimal document, as pasted RTF has
                         // to begin with the header.
                         d.setData(
                             "text/rtf",
                             QByteArray::fromStdString("{\\rtf1\\ansi " + pictureRtf() + "}"));
                     },
                     false},
        TransferCase{"DroppedNativeWithLength",
                     [](QMimeData &d) {
                         // Builds a separate document that holds just the picture and stores it in
                         // the native format, as a copy from another editor would supply it.
                         RichDocument source;
                         PictureInfo picture;
                         picture.Graphic.graphic
                             = Graphic::fromBytes(GraphicKind::Bitmap, richtest::smallPng());
                         ItemWriter(source, DocumentPart{}).addPicture(picture, 0, true);
                         const std::string bytes = SaveNative(source);
                         // Four bytes of length come before the data, lowest byte first: a size of
                         // 300 gives 2C 01 00 00. The array is created with four zeros so that the
                         // loop may assign by index.
                         QByteArray data(4, '\0');
                         for (int i = 0; i < 4; ++i)
                             data[i] = static_cast<char>((bytes.size() >> (8 * i)) & 0xFF);
                         data += QByteArray::fromStdString(bytes);
                         d.setData(QString::fromStdString(ClipboardMimeType(NativeFormatName)),
                                   data);
                     },
                     true}),
    namedBy(&TransferCase::name));

// Typing in a text item reports its former text; the tag and style the handler gives are
// taken in the same undo step. Typing elsewhere reports that item, not the link.
TEST_F(RichEditorTransfer, ItemTextEditReportsTheOldTextAndTakesTheNewTag)
{
    // "Plain " covers positions 0 to 5 and "Link" 6 to 9 of one paragraph, the second item
    // carrying its own style and the tag "old".
    ItemWriter w(editor.richDocument(), DocumentPart{});
    w.addText("Plain ", 0, 0, true);
    w.addText("Link", linkStyle, 0, false, "old");
    editor.clearUndo();
    std::vector<std::string> seen;
    editor.OnItemTextEdit
        = [&](const QString &oldText, const DocumentPart &part, int item, std::string &tag, int &) {
              EXPECT_FALSE(part.isCell());
              seen.push_back(oldText.toStdString() + "@" + std::to_string(item) + "#" + tag);
              // Just the link's tag is exchanged. The plain item has an empty tag and must keep
              // it, although the handler is called for it too.
              if (tag == "old")
                  tag = "new";
          };
    QTextCursor c = editor.textCursor();
    c.setPosition(8); // inside "Link"
    editor.setTextCursor(c);
    // The first letter goes in as a key event, the second through insertTextAsTyped, so both
    // routes have to report. Position 8 lies between "Li" and "nk", hence "Lixnk" below.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(&editor, &press);
    c.setPosition(2);
    editor.setTextCursor(c);
    ASSERT_TRUE(editor.insertTextAsTyped("y"));

    // Each entry holds the text before the letter went in, the item number after "@" and the
    // incoming tag after "#".
    EXPECT_EQ(seen, (std::vector<std::string>{"Link@1#old", "Plain @0#"}));
    std::vector<RichItem> items = editor.richDocument().items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].Text, "Lixnk");
    EXPECT_EQ(items[1].Tag, "new");
    EXPECT_EQ(items[1].StyleNo, linkStyle);
    // The first undo takes back "y", the second "x". Had the new tag been a step of its own, two
    // calls would not bring back both the text and the tag.
    editor.undo();
    editor.undo();
    items = editor.richDocument().items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].Text, "Link");
    EXPECT_EQ(items[1].Tag, "old");
}

// The spelling hook is asked for every word with its style and the words it calls misspelt
// get the wavy mark; clearing removes the marks; the on-change mode starts with typing.
TEST_F(RichEditorTransfer, LiveSpellingMarksTheWordsTheHookRejects)
{
    // Two items in one paragraph with different styles, so that the hook has to be given the style
    // of the word's own item.
    ItemWriter w(editor.richDocument(), DocumentPart{});
    w.addText("Gut ", 0, 0, true);
    w.addText("shlecht", linkStyle, 0, false);
    std::vector<std::string> asked;
    editor.OnSpellingCheck = [&](const std::string &word, int styleNo, bool &misspelled) {
        asked.push_back(word + "/" + std::to_string(styleNo));
        misspelled = word == "shlecht";
    };
    // The marks are read from the extra formats of the paragraph's layout, not from the character
    // formats stored in the document. Ranges count from the start of the paragraph: "shlecht"
    // starts at 4, after "Gut " with its blank. Only the first paragraph is looked at, which is
    // enough for this document.
    auto marked = [&] {
        std::vector<std::string> out;
        const QTextBlock block = editor.richDocument().textDocument().begin();
        for (const QTextLayout::FormatRange &r : block.layout()->formats())
            if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                out.push_back(block.text().mid(r.start, r.length).toStdString());
        return out;
    };
    editor.startLiveSpelling();
    // The marks come with the engine's next pass over the document.
    QCoreApplication::processEvents();
    // Blanks are not part of the words, and the words come in document order, once each.
    EXPECT_EQ(asked, (std::vector<std::string>{"Gut/0", "shlecht/" + std::to_string(linkStyle)}));
    EXPECT_EQ(marked(), std::vector<std::string>{"shlecht"});
    editor.clearLiveSpelling();
    EXPECT_TRUE(marked().empty());
    EXPECT_FALSE(editor.liveSpellingActive());

    // Set after the checking was cleared, so that the active state seen below can only come from
    // the typing.
    editor.liveSpellingMode = LiveSpellingMode::rvlspOnChange;
    editor.moveCursor(QTextCursor::End);
    // The leading blank keeps "shlecht" a word of its own. Without it the word would become
    // "shlechtx", which the hook accepts, and the mark would be gone.
    editor.insertTextAsTyped(" x");
    EXPECT_TRUE(editor.liveSpellingActive());
    QCoreApplication::processEvents();
    EXPECT_EQ(marked(), std::vector<std::string>{"shlecht"});
}

// The picture at the caret takes the new graphic, name, alignment and tag and keeps its
// display size; one undo step brings the old one back; no picture at the caret, no change.
TEST_F(RichEditorTransfer, ReplacingTheCurrentPicture)
{
    // These graphics are kept for the comparisons below, which tell the old one from the new one
    // after replacement and after undo.
    const auto png = Graphic::fromBytes(GraphicKind::Bitmap, richtest::smallPng());
    const auto other = Graphic::fromImage(QImage(7, 5, QImage::Format_RGB32));
    ItemWriter(editor.richDocument(), DocumentPart{}).addText("Bild ", 0, 0, true);
    editor.moveCursor(QTextCursor::End);
    ASSERT_TRUE(editor.insertPicture("alt", png, PictureVAlign::Baseline));
    // The text is item 0 and the picture item 1. A size of 40 by 30 differs from the 7 by 5 of the
    // new image, so a kept size cannot be confused with the natural one.
    ASSERT_TRUE(editor.setPictureSize(DocumentPart{}, 1, 40, 30));
    editor.clearUndo();

    // At the start the caret is beside text; at the end it stands right behind the picture, which
    // counts as being at it.
    editor.moveCursor(QTextCursor::Start);
    EXPECT_FALSE(editor.replaceCurrentPicture("neu", other, PictureVAlign::Middle, "t"));
    editor.moveCursor(QTextCursor::End);
    // The caret is now in the right place, so a refusal here is due to the read-only state alone.
    editor.setReadOnly(true);
    EXPECT_FALSE(editor.replaceCurrentPicture("neu", other, PictureVAlign::Middle, "t"));
    editor.setReadOnly(false);
    ASSERT_TRUE(editor.replaceCurrentPicture("neu", other, PictureVAlign::AbsMiddle, "t"));

    RichItem item = editor.richDocument().items()[1];
    EXPECT_EQ(item.Picture.Graphic.graphic, other);
    EXPECT_EQ(item.Name, "neu");
    EXPECT_EQ(item.Tag, "t");
    EXPECT_EQ(item.Picture.VAlign, PictureVAlign::AbsMiddle);
    EXPECT_EQ(item.Picture.Width, 40);
    // One undo restores graphic and name together. That nothing is left to undo afterwards also
    // shows that the two refused calls added no step.
    editor.undo();
    item = editor.richDocument().items()[1];
    EXPECT_EQ(item.Picture.Graphic.graphic, png);
    EXPECT_EQ(item.Name, "alt");
    EXPECT_FALSE(editor.canUndo());
}

// The bracket names one existing item; a bracket left open gives way to the next; reporting
// a change marks the editor modified and says so once.
TEST_F(RichEditorTransfer, ItemModificationBracketAndChangeReport)
{
    // The top level holds "Vor" as item 0, the table as item 1 and "Nach" as item 2, so the number
    // 7 used below names nothing.
    ItemWriter w(editor.richDocument(), DocumentPart{});
    w.addText("Vor", 0, 0, true);
    QTextTable *table = w.addTable(2, 2, TableProperties{}, 0);
    w.addText("Nach", 0, 0, true);
    ItemWriter(editor.richDocument(), DocumentPart{table, 0, 0}).addText("Zelle", 0, 0, true);
    editor.setModified(false);
    int changes = 0;
    QObject::connect(&editor, &RichEditor::changed, [&] { ++changes; });

    EXPECT_FALSE(editor.beginItemModify(DocumentPart{}, 7));
    EXPECT_FALSE(editor.endItemModify(DocumentPart{}, 7));
    ASSERT_TRUE(editor.beginItemModify(DocumentPart{}, 0)); // left open
    ASSERT_TRUE(editor.beginItemModify(DocumentPart{}, 1));
    EXPECT_FALSE(editor.endItemModify(DocumentPart{}, 0));
    // Opened afresh, so the rest of the test does not depend on what the failed end for item 0 did
    // to the bracket on item 1.
    ASSERT_TRUE(editor.beginItemModify(DocumentPart{}, 1));
    // The row is appended directly on the Qt table, behind the editor's back; such changes are
    // what the bracket is put around.
    table->insertRows(2, 1);
    EXPECT_TRUE(editor.endItemModify(DocumentPart{}, 1));
    EXPECT_FALSE(editor.endItemModify(DocumentPart{}, 1)); // closed already
    editor.reportChange();
    EXPECT_TRUE(editor.modified());
    // The count covers everything since the connection, so neither the brackets nor the inserted
    // row may have sent the signal by themselves.
    EXPECT_EQ(changes, 1);

    // A cell's item inside a table that is then removed: the end finds nothing to lay out.
    ASSERT_TRUE(editor.beginItemModify(DocumentPart{table, 0, 0}, 0));
    QTextCursor c(&editor.richDocument().textDocument());
    // The first and last positions of a table lie inside its cells. Going one step beyond at both
    // ends selects the table itself, so that it is removed and not just emptied.
    c.setPosition(table->firstPosition() - 1);
    c.setPosition(table->lastPosition() + 1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    EXPECT_FALSE(editor.endItemModify(DocumentPart{table, 0, 0}, 0));
}

// A run count of 0 is no expectation of zero: it marks the broken lines, for which the test asks
// for more than five runs instead of an exact number.
struct LineCase
{
    const char *name;
    LineStyle style;
    int inkedRows; // rows holding ink, for a line 4 pixels wide
    int runs;      // separate runs of ink along the row with the most ink
};

class RichEditorLineStyle : public RichEditorTransfer,
                            public ::testing::WithParamInterface<LineCase>
{
};

// A line keeps its style through the native format and is drawn in it.
TEST_P(RichEditorLineStyle, IsKeptAndDrawn)
{
    ASSERT_TRUE(editor.insertLine(4, clRed, GetParam().style));
    // The drawing below uses this loaded copy, so a style lost in the native format would also
    // show in the pixels.
    RichDocument copy;
    ASSERT_TRUE(LoadNative(copy, SaveNative(editor.richDocument())));
    ASSERT_EQ(copy.items().size(), 1u);
    EXPECT_EQ(copy.items()[0].Line.Style, GetParam().style);

    QTextDocument &doc = copy.textDocument();
    // The text is laid out as wide as the image, so the line is drawn within the pixels that are
    // counted.
    doc.setTextWidth(200);
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        doc.drawContents(&painter);
    }
    int inked = 0;
    int bestRow = -1;
    int bestInk = 0;
    for (int y = 0; y < image.height(); ++y) {
        int ink = 0;
        // Any pixel that is not pure white counts as ink, so lighter shades of a line are
        // included.
        for (int x = 0; x < image.width(); ++x)
            ink += image.pixel(x, y) != qRgb(255, 255, 255);
        inked += ink > 0;
        // The strict comparison keeps the topmost of several rows with equal ink.
        if (ink > bestInk) {
            bestInk = ink;
            bestRow = y;
        }
    }
    // Without any ink the row would still be -1 and could not be used as a pixel coordinate.
    ASSERT_GE(bestRow, 0);
    int runs = 0;
    // A run begins at an inked pixel whose left neighbour is white or which is the first of the
    // row: ink at 0 to 2 and 5 to 6 counts as two. Testing for x == 0 first avoids reading a pixel
    // left of the image.
    for (int x = 0; x < image.width(); ++x)
        runs += image.pixel(x, bestRow) != qRgb(255, 255, 255)
                && (x == 0 || image.pixel(x - 1, bestRow) == qRgb(255, 255, 255));
    EXPECT_EQ(inked, GetParam().inkedRows);
    if (GetParam().runs > 0)
        EXPECT_EQ(runs, GetParam().runs);
    else
        EXPECT_GT(runs, 5);
}

// The rectangle inks six rows for a width of 4, two more than the other styles.
INSTANTIATE_TEST_SUITE_P(Cases,
                         RichEditorLineStyle,
                         ::testing::Values(LineCase{"Plain", LineStyle::Line, 4, 1},
                                           LineCase{"Rectangle", LineStyle::Rectangle, 6, 1},
                                           LineCase{"Groove", LineStyle::ThreeD, 4, 1},
                                           LineCase{"Dotted", LineStyle::Dotted, 4, 0},
                                           LineCase{"Dashed", LineStyle::Dashed, 4, 0}),
                         namedBy(&LineCase::name));

} // namespace
