/*
 * Runs the clipboard, undo and change-case commands against a real window that holds an editor
 * next to ordinary input boxes. EditForm starts the command layer, builds the window and makes the
 * editor the panel's default control. The tests then set focus, clipboard or selection, run a
 * command through Update, Execute or ExecuteWith, and read the result back from the boxes, the
 * clipboard or the document. For Execute the focus decides between box and document, so it has to
 * be set before the command runs. Clipboard and command layer outlive a single form, so the form
 * clears them when it goes.
 */
#include "PictureServer.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActionEdit.h"
#include "editor/import/RVHtmlImport.h"
#include "platform/editorpack/TfrmRVPasteFormats.h"
#include "platform/richtext/Graphic.h"
#include "platform/richtext/RichClipboard.h"
#include "support/DialogDriver.h"
#include "support/EnvScope.h"
#include "support/TempDir.h"
#include "support/WidgetEvents.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace office;
using platform::RichEditor;

namespace {

// An editor and the toolbar's kind of boxes in one window, the command layer started with the
// editor as the default editor (as the controller sets it).
struct EditForm
{
    // Must stay above tmp, whose initialiser reads temp.path(). Members are destroyed in reverse
    // order, so tmp is gone before the folder object it took its value from.
    testsupport::TempDir temp;
    testsupport::EnvScope tmp{"TMPDIR", temp.path()};
    QWidget window;
    // The editor and the boxes are children of window, which deletes them, so the form has no
    // delete for them.
    RichEditor *editor = new RichEditor(&window);
    QLineEdit *line = new QLineEdit(&window);
    QComboBox *sizeBox = new QComboBox(&window);
    QComboBox *listBox = new QComboBox(&window);
    TRVAControlPanel panel;
    TRvHtmlImporter importer;

    EditForm()
    {
        InitRVActions();
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        layout->addWidget(line);
        layout->addWidget(sizeBox);
        layout->addWidget(listBox);
        sizeBox->setEditable(true);
        sizeBox->addItems({"8", "10", "12"});
        listBox->addItems({"Arial", "Tahoma"});
        panel.setDefaultControl(editor);
        // Comes last because a widget reports hasFocus() only inside the active window, and the
        // focus helper below waits for exactly that.
        testsupport::showActive(&window);
    }
    // The body runs before the members are destroyed, so the command layer is shut down while
    // panel, editor and window still exist. The clipboard belongs to the application and would
    // otherwise carry its text into the next test.
    ~EditForm()
    {
        QApplication::clipboard()->clear();
        DoneRVActions();
    }

    // Focus can arrive with later window events, so this waits until the widget reports it; a
    // command run too early could still see the box focused before.
    void focus(QWidget *w)
    {
        w->setFocus();
        testsupport::waitFor([w] { return w->hasFocus(); }, 2000);
    }
    void type(const QString &text) { editor->insertTextAsTyped(text); }
    // An empty argument leaves that format out altogether instead of offering it as empty, which
    // is how a test puts HTML without text on the clipboard. The clipboard takes ownership of the
    // data object.
    void setClipboard(const QString &text, const QString &html)
    {
        auto *data = new QMimeData;
        if (!text.isEmpty())
            data->setText(text);
        if (!html.isEmpty())
            data->setHtml(html);
        QApplication::clipboard()->setMimeData(data);
    }
    // Counts pictures that were really loaded at 7 by 5 pixels. An item whose graphic is null or
    // invalid adds 0, and the && chain stops before a null graphic is dereferenced.
    int pictureCount()
    {
        int n = 0;
        for (const platform::RichItem &item : editor->richDocument().items())
            n += item.isPicture() && item.Picture.Graphic.graphic
                 && item.Picture.Graphic.graphic->isValid()
                 && item.Picture.Graphic.graphic->size() == QSize(7, 5);
        return n;
    }
};

} // namespace

TEST(RVActionEdit, PlainEditControlsAreSingleLineBoxesAndEditableCombos)
{
    EditForm f;
    // The size box counts both as the combo and through its inner line edit. The list box was not
    // made editable and so has no edit field, and a null control has to give false.
    const std::pair<QObject *, bool> cases[] = {
        {f.line, true},
        {f.sizeBox, true},
        {f.sizeBox->lineEdit(), true},
        {f.listBox, false},
        {f.editor, false},
        {nullptr, false},
    };
    for (const auto &[control, plain] : cases)
        EXPECT_EQ(IsPlainEditControl(control), plain)
            << (control ? control->metaObject()->className() : "nullptr");
}

TEST(RVActionEdit, ClipboardCommandsActOnTheFocusedBoxNotTheDocument)
{
    EditForm f;
    // The document is selected as well, so a command that went to the wrong target would copy
    // "Dokument" or empty the editor.
    f.type("Dokument");
    f.editor->selectEverything();
    f.line->setText("abcdef");
    // Two characters from index 2: "cd" of "abcdef", which leaves "abef" after the cut.
    f.line->setSelection(2, 2);
    f.focus(f.line);
    TrvActionCopy copy;
    TrvActionCut cut;
    TrvActionUndo undo;

    ASSERT_TRUE(copy.Execute());
    EXPECT_EQ(QApplication::clipboard()->text(), "cd");
    ASSERT_TRUE(cut.Execute());
    EXPECT_EQ(f.line->text(), "abef");
    EXPECT_EQ(f.editor->toPlainText(), "Dokument");
    ASSERT_TRUE(undo.Execute());
    EXPECT_EQ(f.line->text(), "abcdef");

    // In the size box the same commands work on its edit field.
    f.focus(f.sizeBox);
    f.sizeBox->lineEdit()->setText("14");
    f.sizeBox->lineEdit()->selectAll();
    ASSERT_TRUE(copy.Execute());
    EXPECT_EQ(QApplication::clipboard()->text(), "14");

    // In a list without edit field they work on the document.
    f.focus(f.listBox);
    // The selection made in the editor at the start still stands, so the whole word is copied.
    ASSERT_TRUE(copy.Execute());
    EXPECT_EQ(QApplication::clipboard()->text(), "Dokument");
}

TEST(RVActionEdit, PasteIntoABoxIsEnabledByTheClipboardAlone)
{
    EditForm f;
    TrvActionPaste paste;
    TrvActionCut cut;
    // With the command layer switched off, paste can be enabled here by nothing but the text on
    // the clipboard.
    f.panel.setActionsEnabled(false);
    f.focus(f.line);
    struct Case
    {
        QString text;
        bool enabled;
    };
    for (const Case &c : {Case{"12", true}, Case{"", false}}) {
        if (c.text.isEmpty())
            QApplication::clipboard()->clear();
        else
            f.setClipboard(c.text, {});
        paste.Update();
        EXPECT_EQ(paste.isEnabled(), c.enabled) << c.text.toStdString();
    }
    f.setClipboard("12", {});
    f.line->setText("ab");
    // Gives cut something to work on, so that its disabled state must come from the switch and not
    // from a missing selection.
    f.line->selectAll();
    cut.Update();
    EXPECT_FALSE(cut.isEnabled()) << "cut keeps to the command layer's switch";
    // The document's paste keeps to it as well.
    f.focus(f.editor);
    paste.Update();
    EXPECT_FALSE(paste.isEnabled());
    f.panel.setActionsEnabled(true);
    paste.Update();
    EXPECT_TRUE(paste.isEnabled());
}

TEST(RVActionEdit, HtmlAloneIsImportedWithItsPicturesTextAndHtmlPasteAsText)
{
    EditForm f;
    testsupport::PictureServer server;
    server.pictures["/pic.png"] = testsupport::smallPng();
    f.panel.setRVHTMLImporter(&f.importer);
    const QString html
        = QStringLiteral("<p>Web<img src=\"%1/pic.png\"><img src=\"%1/pic.png\"></p>")
              .arg(server.base());
    TrvActionPaste paste;
    f.focus(f.editor);

    // HTML without plain text is the case that goes through the importer. Both img tags name one
    // address, so one request has to serve two pictures.
    f.setClipboard({}, html);
    ASSERT_TRUE(paste.Execute());
    EXPECT_EQ(server.hits.value("/pic.png"), 1);
    EXPECT_EQ(f.pictureCount(), 2);
    EXPECT_FALSE(f.editor->OnImportPicture);

    f.editor->selectEverything();
    f.editor->deleteSelection();
    // Now both formats are offered and the plain text wins. The hit count staying at 1 shows that
    // the HTML was not imported on the side.
    f.setClipboard("Nur Text", html);
    ASSERT_TRUE(paste.Execute());
    EXPECT_EQ(f.editor->toPlainText(), "Nur Text");
    EXPECT_EQ(server.hits.value("/pic.png"), 1);
}

TEST(RVActionEdit, PasteSpecialListsHtmlOnlyWithAnImporter)
{
    for (const bool withImporter : {false, true}) {
        SCOPED_TRACE(withImporter);
        EditForm f;
        if (withImporter)
            f.panel.setRVHTMLImporter(&f.importer);
        f.setClipboard("Text", "<p><b>Text</b></p>");
        f.focus(f.editor);
        QStringList listed;
        // Registered before Execute, because the dialog has to be answered while the command is
        // still running. The callback fills listed for the checks that follow.
        testsupport::whenShown<platform::TfrmRVPasteSpecial>(
            [&](platform::TfrmRVPasteSpecial &form) {
                for (int i = 0; i < form.lstFormats->count(); ++i)
                    listed << form.lstFormats->item(i)->text();
                // The HTML entry, when there is one, is pasted.
                const int html = listed.indexOf("HTML Format");
                if (html >= 0)
                    form.lstFormats->setCurrentRow(html);
                html >= 0 ? form.accept() : form.reject();
            },
            &f.window);
        TrvActionPasteSpecial special;
        ASSERT_TRUE(special.Execute());
        EXPECT_EQ(listed.contains("HTML Format"), withImporter) << listed.join('|').toStdString();
        EXPECT_TRUE(listed.contains("Text"));
        if (withImporter) {
            EXPECT_LT(listed.indexOf("HTML Format"), listed.indexOf("Text"));
            EXPECT_EQ(f.editor->toPlainText(), "Text");
            EXPECT_TRUE(
                f.editor->styles()
                    .TextStyles[std::size_t(f.editor->richDocument().items().front().StyleNo)]
                    .Style
                & platform::rvfsBoldBit)
                << "the HTML's bold, not the plain text";
        } else {
            EXPECT_TRUE(f.editor->toPlainText().isEmpty());
        }
    }
}

TEST(RVActionEdit, ChangeCaseCyclesLowerUpperCapitalised)
{
    EditForm f;
    f.type("Hallo Welt");
    f.editor->selectEverything();
    TrvActionCharCase charCase;
    charCase.Update();
    ASSERT_TRUE(charCase.isEnabled());
    // The typed text is already capitalised, so the cycle starts at lower case; the fourth run
    // repeats the first and shows the wrap-around.
    for (const char *expected : {"hallo welt", "HALLO WELT", "Hallo Welt", "hallo welt"}) {
        ASSERT_TRUE(charCase.ExecuteWith(f.editor));
        EXPECT_EQ(f.editor->toPlainText(), expected);
        EXPECT_EQ(f.editor->selectedText(), expected) << "the selection stays";
    }
    // One undo step each.
    TrvActionUndo undo;
    // Four changes were made, so one undo goes back to the third result, "Hallo Welt", and the
    // redo to the fourth, "hallo welt".
    ASSERT_TRUE(undo.ExecuteWith(f.editor));
    EXPECT_EQ(f.editor->toPlainText(), "Hallo Welt");
    TrvActionRedo redo;
    ASSERT_TRUE(redo.ExecuteWith(f.editor));
    EXPECT_EQ(f.editor->toPlainText(), "hallo welt");

    f.editor->caretToEnd();
    charCase.Update();
    EXPECT_FALSE(charCase.isEnabled()) << "nothing selected";
}
