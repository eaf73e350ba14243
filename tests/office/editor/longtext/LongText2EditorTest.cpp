/*
 * Drives a long-text editor form through loading, saving and locking, with stored texts that the
 * fixture's storedText puts together from a value block and a document. Results are compared as
 * item dumps, as raw header bytes and as block values, so a text counts as kept when these agree.
 * The tests and the editor share the fixture's data record: its State and TempFileName must be set
 * before an editor opens and are read back after a save. The last test saves in a process of its
 * own, because a file-size limit holds for a whole process.
 */
#include "LongTextFixture.h"

#include "core/FileAccess.h"
#include "platform/files/Process.h"
#include "ui/FlatButton.h"
#include "ui/ModalResult.h"

#include <QTimer>

using namespace office;
using namespace longtexttest;

namespace {

// Length of the leading part that is compared byte for byte. It must not depend on the document,
// since the expected bytes come from a text with an empty one.
constexpr int kHeaderBytes = 20;

// A document with text in two styles and a table, as stored texts hold them.
std::unique_ptr<platform::RichDocument> letter()
{
    auto document = std::make_unique<platform::RichDocument>();
    // A copy, not a reference: push_back may move the list's storage. The bold style lands at
    // index 1 if a new document starts with one text style, and the addText calls below name it by
    // that index.
    platform::TextStyle bold = document->styles().TextStyles[0];
    bold.Style = platform::rvfsBoldBit;
    document->styles().TextStyles.push_back(bold);
    document->restyle();
    platform::ItemWriter writer(*document, platform::DocumentPart{});
    writer.addText(QStringLiteral("Sehr geehrte "), 0, 0, true);
    writer.addText(QStringLiteral("Damen"), 1, 0, false);
    QTextTable *table = writer.addTable(1, 2, platform::TableProperties(), 0);
    // A cell is addressed by table, row and column, and each cell gets its own writer. In this 1 x
    // 2 table the columns 0 and 1 are the whole range.
    platform::ItemWriter(*document, {table, 0, 0}).addText(QStringLiteral("Zelle"), 0, 0, true);
    platform::ItemWriter(*document, {table, 0, 1}).addText(QStringLiteral("Wert"), 1, 0, true);
    platform::ItemWriter(*document, platform::DocumentPart{})
        .addText(QStringLiteral("Ende"), 0, 0, true);
    return document;
}

// Parses the value block at the front of the bytes and returns the values 0 to count - 1 as text,
// an unset one as "". The count must not exceed the number of values in the block, as the index is
// not checked.
std::vector<std::string> firstValues(const std::string &bytes, int count)
{
    platform::MemoryStream stream(bytes);
    std::unique_ptr<widgets::TAddMessage> message;
    widgets::ReadAddMessage(stream, message);
    std::vector<std::string> values;
    for (int i = 0; i < count; ++i)
        values.push_back(message->Values[static_cast<std::size_t>(i)].toTextOrEmpty());
    return values;
}

} // namespace

// The caller's road: made by name, loaded, options applied, shown modally and saved with
// " &Speichern"; the copy holds the header, the values and the document without margins.
TEST_F(LongTextTest, TheCallersRoadSavesHeaderValuesAndDocumentIntoTheCopy)
{
    // Stays alive to the end of the test, where the copy read back is compared with it.
    auto original = letter();
    // The gaps at 2, 3 and 4 must come back as empty values. Value 2 has to stay unset here: "1"
    // would lock the text and disable FOK, and the click that ends exec() would have no effect.
    const std::map<int, std::string> values{{0, "1"}, {1, "B"}, {5, "frei"}};
    testsupport::writeFileBytes(dir.file("stored.RVF"), storedText(&values, *original));
    data.SourceFileName = dir.file("stored.RVF");

    // The factory returns the base type. The cast below checks that the name selected the right
    // class and gives access to its controls.
    std::unique_ptr<TCustomLongText2Editor> form
        = CreateLongTextEditor("TDefaultLongTextEditor", nullptr, &data, nullptr);
    ASSERT_NE(form, nullptr);
    auto *editor = dynamic_cast<TDefaultLongTextEditor *>(form.get());
    ASSERT_NE(editor, nullptr);
    {
        // The block closes the stored file before the form is shown, so the editor must have taken
        // in everything by the end of LoadFromStream.
        platform::FileStream stored(data.SourceFileName, platform::FileMode::openRead());
        EXPECT_TRUE(editor->LoadFromStream(stored));
    }
    editor->LoadOptions(false);
    // Margins of 5 belong to the open form only. The copy read back at the end must have 0 on each
    // side.
    EXPECT_EQ(editor->RV->margins(), (platform::RVRect{5, 5, 5, 5}));
    EXPECT_FALSE(editor->SC_PRINT->Checked());
    EXPECT_TRUE(editor->F_LowColSpan->isChecked());
    // exec() does not return until the form closes, so the click has to be queued before it. With
    // the editor as context object the timer is dropped if the form is gone.
    QTimer::singleShot(50, editor, [editor] { editor->FOK->Click(); });
    EXPECT_EQ(editor->exec(), widgets::mrOk);

    ASSERT_EQ(data.State, widgets::TOrderL2Data::StateTemp);
    const std::string saved = testsupport::readFileBytes(data.TempFileName);
    // Same values, empty document: its first 20 bytes are the header the saved copy must start
    // with.
    const std::string header
        = storedText(&values, platform::RichDocument()).substr(0, kHeaderBytes);
    EXPECT_EQ(saved.substr(0, kHeaderBytes), header);
    EXPECT_EQ(firstValues(saved, 6), (std::vector<std::string>{"1", "B", "", "", "", "frei"}));
    platform::MemoryStream stream(saved);
    std::unique_ptr<widgets::TAddMessage> message;
    widgets::ReadAddMessage(stream, message);
    // ReadAddMessage leaves the stream just behind the block, so what remains up to the end is the
    // document and nothing else.
    std::string document(static_cast<std::size_t>(stream.size() - stream.position()), '\0');
    stream.readBuffer(document.data(), static_cast<std::int64_t>(document.size()));
    platform::RichDocument reread;
    ASSERT_TRUE(platform::LoadNative(reread, document));
    EXPECT_EQ(itemDump(reread), itemDump(*original));
    EXPECT_EQ(reread.margins(), (platform::RVRect{0, 0, 0, 0}));
}

// Empty documents delete an existing copy and write none; a second save keeps state 2.
TEST_F(LongTextTest, EmptyTextsDeleteTheCopyAndRepeatedSavesKeepState2)
{
    platform::MemoryStream blockOnly;
    widgets::WriteAddMessage(blockOnly, widgets::NewAddMessage().get());
    // Two kinds of empty: not one byte of document after the block, and a document whose single
    // item holds no characters.
    const struct
    {
        const char *name;
        std::string stored;
    } empties[] = {{"no document after the block", blockOnly.bytes()},
                   {"one empty text item", storedText(nullptr, *textDocument({}))}};
    for (const auto &empty : empties) {
        SCOPED_TRACE(empty.name);
        data.Clear();
        // Sets up what an earlier save leaves behind, a copy on disk and the matching state. Only
        // then can the test see the save remove the file and move the state to deleted.
        data.TempFileName = widgets::NewL2TempName();
        testsupport::writeFileBytes(data.TempFileName, "alt");
        data.State = widgets::TOrderL2Data::StateTemp;
        auto editor = openEditor(empty.stored);
        EXPECT_TRUE(editor->IsEmpty());
        editor->SaveToTemp();
        EXPECT_EQ(data.State, widgets::TOrderL2Data::StateDeleted);
        EXPECT_FALSE(core::FileExists(data.TempFileName));
    }

    // The last round left the state at deleted, so the record starts afresh.
    data.Clear();
    auto editor = openEditor(storedText(nullptr, *textDocument(QStringLiteral("Text"))));
    EXPECT_FALSE(editor->IsEmpty());
    editor->SaveToTemp();
    const std::string first = testsupport::readFileBytes(data.TempFileName);
    // Nothing was edited in between, so equal bytes also show that saving does not alter the open
    // document.
    editor->SaveToTemp();
    EXPECT_EQ(data.State, widgets::TOrderL2Data::StateTemp);
    EXPECT_EQ(testsupport::readFileBytes(data.TempFileName), first);
}

// A text without block is a plain document with 21 empty values; value 2 "1" restricts the
// editor although the caller passed False, and the restricted commands stay disabled for every
// editor until a text that is not restricted is loaded.
TEST_F(LongTextTest, RestrictedTextsDisableTheSharedCommandsForEveryEditor)
{
    const std::vector<std::string> restricted = {"rvActionInsertPageBreak1",
                                                 "rvActionRemovePageBreak1",
                                                 "rvActionItemProperties1",
                                                 "rvActionReplace1",
                                                 "rvActionCharCase1",
                                                 "rvActionInsertFile1",
                                                 "rvActionInsertPicture1",
                                                 "rvActionInsertHLine1",
                                                 "rvActionPasteSpecial1",
                                                 "rvActionNew1",
                                                 "rvActionOpen1"};
    // The commands are made before the first editor opens, so that loading a text finds them.
    // Their captions do not matter here and repeat the names.
    std::vector<TrvAction *> commands;
    for (const std::string &name : restricted)
        commands.push_back(command(name, name));
    // Not in the list above: it must stay enabled while the others are locked.
    TrvAction *bold = command("rvActionFontBold1", "Fett");

    auto plain = openEditor(storedText(nullptr, *textDocument(QStringLiteral("Nur Text"))));
    EXPECT_EQ(plain->InterfaceHelper->Message->Values.size(), 21u);
    for (const core::Variant &value : plain->InterfaceHelper->Message->Values)
        EXPECT_EQ(value.toTextOrEmpty(), "");
    EXPECT_EQ(itemDump(plain->RV->richDocument()), "0/0+:Nur Text;");
    EXPECT_FALSE(plain->RestrictedMode());

    const std::map<int, std::string> values{{2, "1"}};
    auto locked = openEditor(storedText(&values, *textDocument(QStringLiteral("Gesperrt"))), false);
    EXPECT_TRUE(locked->RestrictedMode());
    EXPECT_TRUE(locked->RV->isReadOnly());
    EXPECT_FALSE(locked->FOK->isEnabled());

    // Another editor of the program, not a long-text editor at all.
    platform::RichEditor other;
    // Points the command at the other editor and updates it before reading the state; without the
    // update the answer could be left over from an earlier editor. That editor has loaded no text,
    // so a disabled command can only come from the shared restriction.
    const auto enabledFor = [&](TrvAction *action) {
        action->setControl(&other);
        action->UpdateWith(&other);
        return action->isEnabled();
    };
    for (TrvAction *action : commands) {
        SCOPED_TRACE(action->objectName().toStdString());
        EXPECT_FALSE(enabledFor(action));
    }
    EXPECT_TRUE(enabledFor(bold));

    // The locked editor is still open here. The commands come back because a free text is loaded,
    // not because the locked one closes.
    auto free = openEditor(storedText(nullptr, *textDocument(QStringLiteral("Frei"))));
    EXPECT_FALSE(free->RV->isReadOnly());
    for (TrvAction *action : commands) {
        SCOPED_TRACE(action->objectName().toStdString());
        EXPECT_TRUE(enabledFor(action));
    }
}

// A save stopped half-way by the file-size limit of the saving process leaves the previous
// copy as it was, byte for byte.
TEST_F(LongTextTest, AnInterruptedSaveLeavesThePreviousCopy)
{
    auto document = textDocument(QStringLiteral("Mit Bild"));
    // The picture must stay far above the 8192 given to the saving program, or the save would
    // finish. Its raw pixels take 300 x 300 x 4 = 360000 bytes, and the scattered values leave a
    // compressor little to gain; the unsigned products simply wrap around.
    QImage noise(300, 300, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, static_cast<QRgb>((x * 7919u + y * 104729u) * 2654435761u));
    platform::PictureInfo info;
    info.Graphic.graphic = platform::Graphic::fromImage(noise);
    platform::ItemWriter(*document, platform::DocumentPart{}).addPicture(info, 0, true);
    testsupport::writeFileBytes(dir.file("text.RVF"), storedText(nullptr, *document));
    // Not a stored text at all, because the copy is only compared as bytes and never parsed here.
    const std::string previous = "vorherige Kopie";
    testsupport::writeFileBytes(dir.file("copy.RVF"), previous);

    int error = 0;
    const int pid = platform::spawnProcess({testsupport::testProgramDir() + "longtextsave",
                                            dir.file("text.RVF"),
                                            dir.file("copy.RVF"),
                                            "8192"},
                                           &error);
    ASSERT_GT(pid, 0) << error;
    // The program is expected to end with 0 although its save was stopped, so the exit code does
    // not show what became of the copy. The comparison below does.
    EXPECT_EQ(platform::waitProcessExit(pid), 0);
    EXPECT_EQ(testsupport::readFileBytes(dir.file("copy.RVF")), previous);
}
