#include "LongTextFixture.h"

#include "core/FileAccess.h"
#include "core/FileLinksCommands.h"
#include "core/UserMode.h"
#include "editor/commands/RVActionExport.h"
#include "editor/commands/RVActionInsertTable.h"
#include "editor/longtext/RVController.h"
#include "editor/print/CreatePDF.h"
#include "platform/richtext/RichRuler.h"
#include "platform/richtext/RtfReader.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/ModalResult.h"
#include "ui/menus/MenuItems.h"

#include "support/RecordingUi.h"
#include "support/WidgetEvents.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QToolButton>

#include <cmath>
#include <optional>

using namespace office;
using namespace longtexttest;

namespace {

// A picture `centimetres` high on this screen.
int pixelsOf(double centimetres)
{
    return static_cast<int>(
        std::lround(centimetres * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 2.54));
}

// Pictures of the given heights; with `ownSize` the height is the graphic's own (the item's
// display height 0), else the item's display height.
std::unique_ptr<platform::RichDocument>
withPictures(const std::vector<double> &heightsCm, bool inTableCell = false, bool ownSize = false)
{
    auto document = std::make_unique<platform::RichDocument>();
    platform::ItemWriter writer(*document, platform::DocumentPart{});
    writer.addText(QStringLiteral("Bilder"), 0, 0, true);
    QTextTable *table
        = inTableCell ? writer.addTable(1, 1, platform::TableProperties(), 0) : nullptr;
    for (double height : heightsCm) {
        platform::PictureInfo info;
        info.Graphic.graphic = picture(20, ownSize ? pixelsOf(height) : 20);
        info.Width = ownSize ? 0 : 20;
        info.Height = ownSize ? 0 : pixelsOf(height);
        if (table)
            platform::ItemWriter(*document, {table, 0, 0}).addPicture(info, 0, true);
        else
            platform::ItemWriter(*document, platform::DocumentPart{}).addPicture(info, 0, true);
    }
    return document;
}

} // namespace

// The print box alone makes the text modified, and toggling it back unmodified.
// Opening a text is no edit: nothing to undo afterwards, the busy cursor on while it loads and
// off again, and the document laid out from its first lines on at the editor's page size.
TEST_F(LongTextTest, OpeningATextLeavesNothingToUndoAndIsLaidOutUnderABusyCursor)
{
    testsupport::RecordingUi ui;
    core::registerUiServices(&ui);
    platform::RichDocument stored;
    {
        platform::ItemWriter w(stored, platform::DocumentPart{});
        for (int n = 0; n < 300; ++n)
            w.addText(QStringLiteral("Absatz %1").arg(n), 0, 0, true);
    }
    auto editor = openEditor(storedText(nullptr, stored));
    core::registerUiServices(nullptr);
    QTextDocument &document = editor->RV->richDocument().textDocument();
    EXPECT_EQ(document.blockCount(), 300);
    EXPECT_EQ(document.lastBlock().text(), QStringLiteral("Absatz 299"));
    EXPECT_FALSE(editor->RV->canUndo());
    EXPECT_GE(ui.busyOnCalls, 1);
    EXPECT_EQ(ui.busyDepth, 0);
    EXPECT_GT(document.pageSize().width(), 0);
    ASSERT_NE(document.firstBlock().layout(), nullptr);
    EXPECT_GT(document.firstBlock().layout()->lineCount(), 0);
    EXPECT_EQ(editor->RV->richDocument().textDocument().rootFrame()->frameFormat().leftMargin(), 5);
}

TEST_F(LongTextTest, ThePrintBoxAloneDecidesWhetherTheTextIsModified)
{
    auto editor = openEditor(storedText(nullptr, *textDocument(QStringLiteral("Text"))));
    testsupport::showActive(editor.get());
    EXPECT_TRUE(editor->SC_PRINT->Checked());
    EXPECT_FALSE(editor->IsModified());
    testsupport::mouseClick(editor->SC_PRINT, editor->SC_PRINT->rect().center());
    EXPECT_TRUE(editor->IsModified());
    testsupport::mouseClick(editor->SC_PRINT, editor->SC_PRINT->rect().center());
    EXPECT_FALSE(editor->IsModified());
    editor->F_FullColSpan->click();
    EXPECT_TRUE(editor->IsModified());
    editor->hide();
}

// Which layout width a loaded text shows: its own value, else the remembered key, replaced by
// "Elegant" when the caller's grid title mode is 1.
TEST_F(LongTextTest, TheLayoutWidthComesFromTheTextTheKeyOrTheCallersTitleMode)
{
    const struct
    {
        const char *name;
        std::optional<std::string> value1;
        const char *key;
        std::optional<int> titleMode;
        char shown;
    } cases[] = {
        {"empty value, title mode 1 beats the key", std::string(), "C", 1, 'B'},
        {"empty value, the key", std::string(), "C", 0, 'C'},
        {"empty value, no caller", std::string(), "C", std::nullopt, 'C'},
        {"no block at all, the key", std::nullopt, "B", std::nullopt, 'B'},
        {"the text's own \"Wie Langtext\"", std::string(1, '\0'), "C", 1, '\0'},
        {"the text's own Maximal", std::string("C"), "B", 1, 'C'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        core::UserModeWriteString(LongTextColSpanKey, c.key);
        std::unique_ptr<TitleModeCaller> caller;
        if (c.titleMode)
            caller = std::make_unique<TitleModeCaller>(*c.titleMode);
        std::map<int, std::string> values;
        if (c.value1)
            values[1] = *c.value1;
        auto editor = openEditor(
            storedText(c.value1 ? &values : nullptr, *textDocument(QStringLiteral("T"))),
            false,
            caller.get());
        EXPECT_EQ(editor->CurrentColSpan(), c.shown);
        EXPECT_EQ(editor->LoadedColSpan, c.shown);
    }
}

// With "Merken" ticked a save remembers the width; "Wie Langtext" is stored as an empty value.
TEST_F(LongTextTest, MerkenStoresTheWidthWithAnEmptyValueForWieLangtext)
{
    const struct
    {
        QToolButton *TDefaultLongTextEditor::*button;
        const char *stored;
    } cases[] = {{&TDefaultLongTextEditor::F_LowColSpan, "\"B\""},
                 {&TDefaultLongTextEditor::F_FullColSpan, "\"C\""},
                 {&TDefaultLongTextEditor::F_NoColSpan, "\"\""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        core::UserModeWriteString(LongTextColSpanKey, "X");
        data.Clear();
        auto editor = openEditor(storedText(nullptr, *textDocument(QStringLiteral("T"))));
        (editor.get()->*c.button)->click();
        editor->SC_SAVESPAN->setChecked(true);
        editor->SaveToTemp();
        EXPECT_NE(iniText().find(std::string(LongTextColSpanKey) + "=" + c.stored),
                  std::string::npos)
            << iniText();
        EXPECT_EQ(iniText().find('\0'), std::string::npos);
        const std::string saved = testsupport::readFileBytes(data.TempFileName);
        platform::MemoryStream stream(saved);
        std::unique_ptr<widgets::TAddMessage> message;
        widgets::ReadAddMessage(stream, message);
        EXPECT_EQ(message->Values[1].toTextOrEmpty(), std::string(1, editor->CurrentColSpan()));
    }
}

// Pictures higher than the limit (default 20 cm) are counted into table cells and asked for.
TEST_F(LongTextTest, PicturesHigherThanTheLimitAreCountedAndAskedFor)
{
    const struct
    {
        std::vector<double> heights;
        bool inCell;
        bool ownSize;
        int count;
        const char *begins;
    } cases[] = {{{25}, false, false, 1, "Ein Bild ist "},
                 {{25, 30, 5}, false, false, 2, "2 Bilder sind "},
                 {{25}, true, false, 1, "Ein Bild ist "},
                 {{25, 26}, true, true, 2, "2 Bilder sind "},
                 {{19.5, 5}, false, false, 0, nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        auto editor
            = openEditor(storedText(nullptr, *withPictures(c.heights, c.inCell, c.ownSize)));
        EXPECT_EQ(TDefaultLongTextEditor::CountTooHighPictures(*editor->RV, pixelsOf(20)), c.count);
        QuestionAnswers answers({widgets::mrCancel});
        const bool passed = editor->PictureHeightCheck();
        EXPECT_EQ(passed, c.count == 0);
        if (c.begins) {
            ASSERT_EQ(answers.texts.size(), 1u);
            EXPECT_EQ(answers.texts[0].rfind(c.begins, 0), 0u) << answers.texts[0];
        } else {
            EXPECT_TRUE(answers.texts.empty());
        }
    }
    EXPECT_NE(iniText().find(std::string(LongTextImageHeightKey) + "=20"), std::string::npos);
}

// "Nein" to the picture question keeps the form open and saves nothing; so does "Ja" to the
// close question followed by a refused picture check.
TEST_F(LongTextTest, ARefusedPictureCheckKeepsTheFormOpenAndUnsaved)
{
    auto editor = openEditor(storedText(nullptr, *withPictures({25})));
    testsupport::showActive(editor.get());
    {
        QuestionAnswers answers({widgets::mrCancel});
        editor->FOK->Click();
        EXPECT_EQ(answers.texts.size(), 1u);
    }
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(data.TempFileName.empty());

    editor->RV->insertTextAsTyped(QStringLiteral("neu "));
    {
        QuestionAnswers answers({widgets::mrOk, widgets::mrCancel});
        editor->close();
        ASSERT_EQ(answers.texts.size(), 2u);
        EXPECT_NE(answers.texts[0].find("Jetzt speichern"), std::string::npos);
        EXPECT_EQ(answers.texts[1].rfind("Ein Bild ist ", 0), 0u);
    }
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(data.TempFileName.empty());
    EXPECT_FALSE(editor->Saved);

    {
        QuestionAnswers answers({widgets::mrOk, widgets::mrOk});
        editor->close();
    }
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), widgets::mrOk);
    EXPECT_EQ(data.State, widgets::TOrderL2Data::StateTemp);
}

// "Nein" on closing after a preview gives back the loaded text and options from the snapshot
// and saves them, as the preview wrote the edited ones.
TEST_F(LongTextTest, NeinAfterAPreviewRestoresAndSavesTheLoadedText)
{
    TestCaller caller;
    const std::map<int, std::string> values{{0, "0"}, {1, "C"}};
    auto editor = openEditor(
        storedText(&values, *textDocument(QStringLiteral("Original"))), false, &caller);
    testsupport::showActive(editor.get());
    const std::string loaded = itemDump(editor->RV->richDocument());
    editor->RV->caretToEnd();
    editor->RV->insertTextAsTyped(QStringLiteral(" ge\xE4ndert"));
    testsupport::mouseClick(editor->SC_PRINT, editor->SC_PRINT->rect().center());
    editor->F_LowColSpan->click();

    editor->FPREVIEW->Click();
    EXPECT_EQ(caller.Preview(), 1);
    EXPECT_TRUE(editor->PreviewUsed);
    EXPECT_FALSE(editor->Saved);
    const std::string previewed = testsupport::readFileBytes(data.TempFileName);
    EXPECT_NE(previewed.find("ge\xC3\xA4ndert"), std::string::npos);

    {
        QuestionAnswers answers({widgets::mrCancel});
        editor->close();
        EXPECT_EQ(answers.texts.size(), 1u);
    }
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(itemDump(editor->RV->richDocument()), loaded);
    EXPECT_TRUE(editor->SC_PRINT->Checked());
    EXPECT_EQ(editor->CurrentColSpan(), 'C');
    const std::string restored = testsupport::readFileBytes(data.TempFileName);
    EXPECT_EQ(restored.find("ge\xC3\xA4ndert"), std::string::npos);
    EXPECT_NE(restored.find("Original"), std::string::npos);
    platform::MemoryStream stream(restored);
    std::unique_ptr<widgets::TAddMessage> message;
    widgets::ReadAddMessage(stream, message);
    EXPECT_EQ(message->Values[0].toTextOrEmpty(), "0");
    EXPECT_EQ(message->Values[1].toTextOrEmpty(), "C");
}

// While the form lives, the panel's download event is an empty handler, the custom file
// operation writes the PDF of the editor's document and new tables use the editor's settings
// prefix; afterwards the download event is the one found and the other two are cleared.
// Without a caller's preview, "Vorschau" runs the shared print preview.
TEST_F(LongTextTest, TheFormHandsOverWithTheCommandLayerAndGivesBack)
{
    std::vector<std::string> downloads;
    RVA_Events()->OnDownload
        = [&](QObject *, const std::string &source) { downloads.push_back(source); };
    auto *table = new TrvActionInsertTable(&module);
    table->setObjectName(QStringLiteral("rvActionInsertTable1"));
    auto *exportCommand = new TrvActionExport(&module);
    exportCommand->setObjectName(QStringLiteral("rvActionExport1"));
    int previews = 0;
    TrvAction *preview = command("rvActionPrintPreview1", "Druckvorschau");
    preview->OnExecute = [&](platform::TBasicAction &) { ++previews; };
    std::vector<std::string> opened;
    core::setDocumentOpenerForTests(
        [&](const std::string &, const std::string &target, bool) { opened.push_back(target); });

    auto editor = openEditor(storedText(nullptr, *textDocument(QStringLiteral("Als PDF"))));
    RVA_Events()->DoDownload(nullptr, "http://beispiel.de/a.png");
    EXPECT_TRUE(downloads.empty());
    EXPECT_EQ(table->SettingsKeyPrefix, "TDefaultLongTextEditor.");
    EXPECT_EQ(exportCommand->CustomFilter, "PDF-Dateien (*.pdf)|*.pdf");
    int format = 0;
    int filter = 0;
    EXPECT_TRUE(RVA_Events()->DoCustomFileOperation(
        nullptr, editor->RV, dir.file("text.pdf"), 2, format, filter));
    EXPECT_EQ(testsupport::readFileBytes(dir.file("text.pdf")).substr(0, 5), "%PDF-");
    EXPECT_EQ(opened, std::vector<std::string>{dir.file("text.pdf")});
    editor->FPREVIEW->Click();
    EXPECT_EQ(previews, 1);
    // HTML dropped from a browser is pasted by the form's drop handler.
    TRvHtmlImporter importer;
    RVA_Settings().RVHTMLImporter = &importer;
    QMimeData html;
    html.setHtml(QStringLiteral("<p>Fallgelassen</p>"));
    bool doDefault = true;
    ASSERT_TRUE(editor->RV->OnDrop);
    editor->RV->OnDrop(html, false, doDefault);
    EXPECT_FALSE(doDefault);
    EXPECT_NE(itemDump(editor->RV->richDocument()).find("Fallgelassen"), std::string::npos);

    editor.reset();
    RVA_Events()->DoDownload(nullptr, "http://beispiel.de/b.png");
    EXPECT_EQ(downloads, std::vector<std::string>{"http://beispiel.de/b.png"});
    EXPECT_TRUE(table->SettingsKeyPrefix.empty());
    EXPECT_FALSE(RVA_Events()->OnCustomFileOperation);
    core::setDocumentOpenerForTests(nullptr);
}

// The editor registers with the controller: toolbar flags 300 on its top panel, its rulers and
// the popup event that appends the editor's items; closing the form unregisters it.
TEST_F(LongTextTest, TheEditorRegistersWithTheControllerAndClosingUnregisters)
{
    auto editor = openEditor(storedText(nullptr, *textDocument(QStringLiteral("T"))));
    const auto registration = [&]() -> const TRVED * {
        for (const auto &entry : RVEditorList())
            if (entry->Editor == editor->RV)
                return entry.get();
        return nullptr;
    };
    const TRVED *found = registration();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ToolbarFlags, 300);
    EXPECT_EQ(found->ToolbarHost, editor->PT);
    EXPECT_EQ(found->RulerHorz, editor->RVRulerHorz);
    EXPECT_EQ(found->RulerVert, editor->RVRulerVert);
    ASSERT_TRUE(found->PopupEvent);
    TRVAPopupMenu menu;
    found->PopupEvent(&menu);
    ASSERT_GT(menu.Items()->Count(), 0);
    EXPECT_EQ(menu.Items()->Items(menu.Items()->Count() - 1)->Caption(),
              "Alles auf Standardschrift");
    testsupport::showActive(editor.get());
    editor->close();
    EXPECT_EQ(registration(), nullptr);
}

// Escape with the toolbar's font list open closes only the list; the next Escape closes the form.
TEST_F(LongTextTest, EscapeWithAnOpenFontListClosesOnlyTheList)
{
    auto editor = openEditor(storedText(nullptr, *textDocument(QStringLiteral("T"))));
    testsupport::showActive(editor.get());
    auto *fonts = editor->findChild<QComboBox *>(QStringLiteral("FontName"));
    ASSERT_NE(fonts, nullptr);
    ASSERT_GT(fonts->count(), 0);
    const auto openList = [&] {
        fonts->setFocus();
        fonts->showPopup();
        return testsupport::waitFor([] { return QApplication::activePopupWidget() != nullptr; });
    };
    ASSERT_TRUE(openList());
    // the window system hands keys to the open popup
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(QApplication::activePopupWidget(), &escape);
    ASSERT_TRUE(testsupport::waitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_TRUE(editor->isVisible());

    // The form's own handler leaves Escape and Enter to an open list as well.
    ASSERT_TRUE(openList());
    for (int listKey : {int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        int key = listKey;
        editor->FormKeyDown(key, Qt::NoModifier);
        EXPECT_EQ(key, 0);
    }
    EXPECT_TRUE(editor->isVisible());
    fonts->hidePopup();
    ASSERT_TRUE(testsupport::waitFor([] { return QApplication::activePopupWidget() == nullptr; }));

    fonts->setFocus();
    testsupport::keyClick(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(editor->isVisible());
}

namespace {

// A letter as an office program writes it: A4 with its margins, the first page with its own
// footer (bank details) and no header, the following pages numbered in the header.
const char kLetterRtf[]
    = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
      "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1701\\margb1701"
      "\\headery567\\footery567\\sectd\\titlepg\r\n"
      "{\\header \\pard\\qr Seite {\\field{\\*\\fldinst PAGE}{\\fldrslt 2}} von "
      "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 2}}\\par}\r\n"
      "{\\footer \\pard\\qc Folgeseite\\par}\r\n"
      "{\\footerf \\pard\\qc Sparkasse IBAN DE02 1205 0000 0000 2051 00\\par}\r\n"
      "\\pard Erste Seite\\par\\page\\pard Zweite Seite\\par}";

// The text of each page of a PDF, as poppler reads it, blanks simplified.
QStringList pdfPages(const std::string &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QString::fromStdString(file), QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.pop_back();
    for (QString &page : pages)
        page = page.simplified();
    return pages;
}

// The ruler as it paints at a device pixel ratio.
QImage rulerPicture(QWidget &ruler, qreal ratio)
{
    QImage image(ruler.size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    ruler.render(&image);
    return image;
}

} // namespace

// A letter opened from RTF and saved in the editor keeps its page: opened again from what was
// saved, it has its page setup, its header with the page-number fields, its footer and the
// first page's own footer; its PDF shows the bank details on the first page only and each
// following page's own number.
TEST_F(LongTextTest, ALetterOpenedFromRtfKeepsItsPageThroughASaveAndInItsPdf)
{
    auto opened = openEditor(kLetterRtf);
    const QTextFrameFormat before
        = opened->RV->richDocument().textDocument().rootFrame()->frameFormat();
    ASSERT_TRUE(before.hasProperty(platform::kRtfFirstFooter));
    opened->SaveToTemp();
    const std::string saved = testsupport::readFileBytes(data.TempFileName);
    ASSERT_NE(saved.find(std::string_view(platform::native::kSignature,
                                          sizeof platform::native::kSignature)),
              std::string::npos);

    auto reopened = openEditor(saved);
    const QTextFrameFormat after
        = reopened->RV->richDocument().textDocument().rootFrame()->frameFormat();
    for (const int property : platform::kRtfPageProperties) {
        SCOPED_TRACE(property - QTextFormat::UserProperty);
        EXPECT_TRUE(before.hasProperty(property) || property == platform::kRtfFirstHeader);
        EXPECT_EQ(after.property(property), before.property(property));
    }
    EXPECT_NE(after.property(platform::kRtfHeader).toByteArray().indexOf("NUMPAGES"), -1);

    core::setDocumentOpenerForTests([](const std::string &, const std::string &, bool) {});
    const std::string file = dir.file("brief.pdf");
    TCreatePDF pdf;
    int format = 0;
    int filter = 0;
    bool success = false;
    pdf.CustomFileOperation(nullptr, reopened->RV, file, 2, format, filter, success);
    core::setDocumentOpenerForTests(nullptr);
    ASSERT_TRUE(success);
    const QStringList pages = pdfPages(file);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Sparkasse IBAN"))) << pages[0].toStdString();
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Seite 1 von 2"))) << pages[0].toStdString();
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Folgeseite"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Seite 2 von 2"))) << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Folgeseite"))) << pages[1].toStdString();
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Sparkasse"))) << pages[1].toStdString();
}

// In a shown window made as small as it may be, the ruler keeps its height and paints the
// same marks and numbers as in a window of the normal height, at pixel ratio 1 and 2; the
// toolbar above and the bottom bar below keep theirs, and text still has room.
TEST_F(LongTextTest, TheRulerKeepsItsHeightInAWindowOfMinimumHeight)
{
    auto editor = openEditor(storedText(nullptr, *textDocument(QStringLiteral("Lineal"))));
    ASSERT_TRUE(testsupport::showActive(editor.get()));
    editor->resize(700, 520);
    ASSERT_TRUE(testsupport::waitFor([&] { return editor->RV->height() > 200; }));
    platform::RichRuler &ruler = *editor->RVRulerHorz;
    const int whole = ruler.sizeHint().height();
    ASSERT_EQ(ruler.height(), whole);
    const QImage normal1 = rulerPicture(ruler, 1);
    const QImage normal2 = rulerPicture(ruler, 2);
    const int toolbar = editor->PT->height();

    EXPECT_GE(editor->minimumHeight(), 300);
    editor->resize(700, editor->minimumHeight());
    ASSERT_TRUE(testsupport::waitFor([&] { return editor->height() == editor->minimumHeight(); }));
    QApplication::processEvents();
    EXPECT_EQ(ruler.height(), whole);
    EXPECT_TRUE(rulerPicture(ruler, 1) == normal1);
    EXPECT_TRUE(rulerPicture(ruler, 2) == normal2);
    EXPECT_EQ(editor->PT->height(), toolbar);
    EXPECT_EQ(editor->Panel1->height(), 35);
    EXPECT_LE(editor->Panel1->geometry().bottom(), editor->height() - 1);
    EXPECT_GE(editor->RV->height(), editor->RV->minimumSizeHint().height());
}
