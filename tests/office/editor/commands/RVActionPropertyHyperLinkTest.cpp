/*
 * Tests the link property dialog: finding its class by name, moving texts in and out of controls,
 * and handing values back to the caller. The caller sets public fields such as TextColor before
 * the dialog is shown; showing it loads them into the controls, and only OK copies the controls
 * back into the fields. Tests either run the dialog modally through execWith, show it and send
 * mouse events, or call its button methods directly. The test of server links also changes
 * process-wide settings and puts them back at the end.
 */
#include "support/DialogDriver.h"
#include "support/TempDir.h"

#include "controls/edits/ChoiceEdit.h"
#include "core/FileLinks.h"
#include "core/ProgramFolders.h"
#include "editor/commands/RVActionPropertyHyperLink.h"
#include "platform/ClassRegistry.h"
#include "platform/editorpack/TColorCombo.h"
#include "platform/files/AtomicFile.h"
#include "platform/text/Cp1252.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace office;
using platform::Cp1252;

namespace {

class PropertyDialogTest : public ::testing::Test
{
protected:
    // Runs before every test, so registering the same classes repeatedly in one process has to
    // work. Without it the lookup by name would have nothing to find.
    void SetUp() override { RegisterPropertyDialogClasses(); }
};

// Shows the dialog modally and runs `act` on it once it is up; the modal result.
int execWith(TTRVActionPropertyHyperLink &dialog,
             const std::function<void(TTRVActionPropertyHyperLink &)> &act)
{
    // The timer fires from the event loop that exec() starts, so act sees the dialog already open.
    // Act has to close the dialog, or exec() does not return.
    QTimer::singleShot(0, &dialog, [&dialog, act] { act(dialog); });
    return dialog.exec();
}

} // namespace

TEST_F(PropertyDialogTest, LookupByNameAcceptsOnlyPropertyDialogs)
{
    // Puts a class into the registry that is a dialog but no property dialog, to tell that case
    // apart from an unknown name.
    platform::ClassRegistry::registerClass<QDialog>("TPlainTestDialog");
    struct Case
    {
        const char *name;
        bool found;
        bool classReturned;
    };
    // The second row differs from the first only in letter case, so the lookup must ignore it.
    const Case cases[] = {
        {"TTRVActionPropertyHyperLink", true, true},
        {"ttrvactionpropertyhyperlink", true, true},
        {"TTBaseRVActionProperty", true, true},
        // A registered class that is no property dialog is still handed back.
        {"TPlainTestDialog", false, true},
        {"TNoSuchDialog", false, false},
    };
    for (const Case &c : cases) {
        TPropertyDialogClassRef cls;
        // For the plain dialog the result is false although cls is set, so callers must go by the
        // return value and not by cls alone. CreatePropertyDialog() has to return null both for
        // such a class and for a null one.
        EXPECT_EQ(FindPropertyDialogClass(c.name, cls), c.found) << c.name;
        EXPECT_EQ(cls != nullptr, c.classReturned) << c.name;
        EXPECT_EQ(CreatePropertyDialog(cls) != nullptr, c.found) << c.name;
    }
    TPropertyDialogClassRef cls;
    ASSERT_TRUE(FindPropertyDialogClass("TTRVActionPropertyHyperLink", cls));
    const auto dialog = CreatePropertyDialog(cls);
    auto *link = qobject_cast<TTRVActionPropertyHyperLink *>(dialog.get());
    ASSERT_NE(link, nullptr);
    // The general members must point to the concrete dialog's own widgets, since code that knows
    // only the base class works through them.
    EXPECT_EQ(link->TextControl, link->txtText);
    EXPECT_EQ(link->TargetControl, link->txtTarget);
    EXPECT_EQ(link->OkButton, link->btnOk);
    EXPECT_EQ(link->windowTitle(), Cp1252::toQString("Link einf\xFCgen, \xE4ndern"));
    // The class registry is shared by the whole process, so the test class is taken out again.
    platform::ClassRegistry::unregisterClass("TPlainTestDialog");
}

TEST_F(PropertyDialogTest, ControlTextsOfTheKindsOfControls)
{
    QWidget form;
    auto *edit = new widgets::TI_ChoiceEdit(&form);
    auto *label = new QLabel(&form);
    auto *flat = new widgets::TFlatButton(&form);
    for (QWidget *control : std::initializer_list<QWidget *>{edit, label, flat}) {
        // The literal is split before the "e" because a hex escape takes in all hex digits that
        // follow: "\xDFe" would be read as one value too large for a char.
        SetControlText(&form,
                       control,
                       "Gr\xFC\xDF"
                       "e");
        std::string text;
        GetControlText(&form, control, text);
        EXPECT_EQ(text,
                  "Gr\xFC\xDF"
                  "e")
            << control->metaObject()->className();
    }
    // The strings passed in are Cp1252 bytes, while the widget has to hold real Unicode text. A
    // round trip alone would not reveal a wrong conversion made in both directions.
    EXPECT_EQ(label->text(), QString::fromUtf8("Grüße"));
}

TEST_F(PropertyDialogTest, ReadOnlyModeOnlyShowsAndCanOnlyBeCancelled)
{
    TTRVActionPropertyHyperLink dialog;
    dialog.ReadOnlyMode = true;
    dialog.TextColor = platform::clRed;
    dialog.txtTarget->SetText("www.beispiel.de");
    // The flags start with the opposite of what is expected, so the test also fails if the
    // callback never runs.
    bool okEnabled = true;
    bool attributesVisible = true;
    bool editsEnabled = true;
    const int result = execWith(dialog, [&](TTRVActionPropertyHyperLink &d) {
        okEnabled = d.OkButton->isEnabled();
        attributesVisible = d.PageControl1->isTabVisible(d.PageControl1->indexOf(d.tsAttributes));
        editsEnabled = d.txtText->isEnabled() || d.txtTarget->isEnabled();
        // Changes a colour in the control to show that it does not get back into TextColor, which
        // must still be red after the dialog closes.
        d.cmbText->SetColor(platform::clLime);
        d.btnOk->Click(); // refused
        // Cancel is clicked only if the refused OK left the dialog open. Had OK closed it, the
        // result would not be the 2 that Cancel gives.
        if (d.isVisible())
            d.btnCancel->Click();
    });
    EXPECT_EQ(result, 2);
    EXPECT_FALSE(okEnabled);
    EXPECT_FALSE(attributesVisible);
    EXPECT_FALSE(editsEnabled);
    EXPECT_EQ(dialog.TextColor, platform::clRed);
}

TEST_F(PropertyDialogTest, UebernehmenHandsBackTheColoursAndTransparentIsNoColour)
{
    TTRVActionPropertyHyperLink dialog;
    dialog.TextColor = platform::clRed;
    dialog.BackColor = platform::clYellow;
    dialog.HoverTextColor = platform::clBlue;
    dialog.HoverBackColor = platform::clNone;
    std::vector<platform::TColor> shown;
    bool attributesVisible = false;
    const int result = execWith(dialog, [&](TTRVActionPropertyHyperLink &d) {
        // Records the loaded colours before anything is changed, in the order text, background,
        // hover text, hover background.
        for (auto *combo : {d.cmbText, d.cmbTextBack, d.cmbHoverText, d.cmbHoverTextBack})
            shown.push_back(combo->Color());
        attributesVisible = d.PageControl1->isTabVisible(d.PageControl1->indexOf(d.tsAttributes));
        EXPECT_EQ(Cp1252::fromQString(d.cmbTextBack->itemText(0)), "Transparent");
        d.cmbTextBack->setCurrentIndex(0); // "Transparent"
        d.cmbHoverTextBack->SetColor(platform::clAqua);
        d.txtText->SetText("Beispiel");
        d.btnOk->Click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(attributesVisible);
    EXPECT_EQ(shown,
              (std::vector<platform::TColor>{
                  platform::clRed, platform::clYellow, platform::clBlue, platform::clNone}));
    EXPECT_EQ(dialog.TextColor, platform::clRed);
    // Picking the first entry replaces yellow with this value. The two colours left alone come
    // back as they were, and the hover background goes from none to aqua.
    EXPECT_EQ(dialog.BackColor, 0x1FFFFFFF);
    EXPECT_EQ(dialog.HoverTextColor, platform::clBlue);
    EXPECT_EQ(dialog.HoverBackColor, platform::clAqua);
}

TEST_F(PropertyDialogTest, StandardCopiesTheNormalColoursAndLocksTheHoverButtons)
{
    TTRVActionPropertyHyperLink dialog;
    dialog.TextColor = platform::clGreen;
    dialog.BackColor = platform::clSilver;
    dialog.HoverTextColor = platform::clRed;
    dialog.HoverBackColor = platform::clNone;
    dialog.show();
    ASSERT_FALSE(dialog.cbAsNormal->Checked());
    // A click as the user makes it, in the middle of the box.
    const QPoint middle = dialog.cbAsNormal->rect().center();
    // Sends both press and release, as the box only toggles on a complete click. The release
    // carries NoButton as its button state because no button is held down any more.
    auto click = [&] {
        QMouseEvent press(QEvent::MouseButtonPress,
                          middle,
                          dialog.cbAsNormal->mapToGlobal(middle),
                          Qt::LeftButton,
                          Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(dialog.cbAsNormal, &press);
        QMouseEvent release(QEvent::MouseButtonRelease,
                            middle,
                            dialog.cbAsNormal->mapToGlobal(middle),
                            Qt::LeftButton,
                            Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(dialog.cbAsNormal, &release);
    };
    click();
    ASSERT_TRUE(dialog.cbAsNormal->Checked());
    EXPECT_EQ(dialog.cmbHoverText->Color(), platform::clGreen);
    EXPECT_EQ(dialog.cmbHoverTextBack->Color(), platform::clSilver);
    EXPECT_FALSE(dialog.cmbHoverText->isEnabled());
    EXPECT_FALSE(dialog.cmbHoverTextBack->isEnabled());
    click();
    ASSERT_FALSE(dialog.cbAsNormal->Checked());
    EXPECT_TRUE(dialog.cmbHoverText->isEnabled());
    EXPECT_TRUE(dialog.cmbHoverTextBack->isEnabled());
    // Unticking only unlocks the hover controls. The copied green stays; the earlier red is not
    // restored.
    EXPECT_EQ(dialog.cmbHoverText->Color(), platform::clGreen);
    dialog.hide();
}

TEST_F(PropertyDialogTest, AFileBelowTheServerRootIsWrittenInTheAliasForm)
{
    testsupport::TempDir dir;
    const std::string share = dir.file("share/");
    std::filesystem::create_directories(platform::osPath(share + "Sub Dir"));
    const std::string file = share + "Sub Dir/Angebot 1.pdf";
    testsupport::writeFileBytes(platform::osPath(file), "%PDF");
    // Copied into a string because the pointer from getenv may become invalid once setenv runs.
    // The optional keeps a variable that was not set apart from one that was empty.
    std::optional<std::string> savedProgramDir;
    if (const char *old = std::getenv("TARVO_PROGRAM_DIR"))
        savedProgramDir = old;
    ::setenv("TARVO_PROGRAM_DIR", dir.file("prog/").c_str(), 1);
    std::filesystem::create_directories(dir.file("prog/"));
    core::setSpecialFolderSourceForTests([&](int) { return dir.file("docs"); });
    // Program folder, special folders and key are all in place before Save(), so that the roots
    // are stored where the dialog will look for them.
    core::SetInternalRootsKey("Firma");
    core::TInternalRootClass roots;
    roots.Roots = {share, dir.file("intern/")};
    roots.Save();

    TTRVActionPropertyHyperLink dialog;
    testsupport::answerNextFileDialog({{file}, {}, {}}, &dialog);
    dialog.txtTarget->SetText("alt");
    dialog.TargetButtonClick();
    // The file lies below the first root, so that prefix is replaced by [SERVER] and the rest
    // stays as it is, spaces included. The old target "alt" is overwritten.
    EXPECT_EQ(dialog.txtTarget->Text(), "[SERVER]Sub Dir/Angebot 1.pdf");

    // The check glyph empties the target; in read-only mode neither changes it.
    dialog.TargetCheckClick();
    EXPECT_EQ(dialog.txtTarget->Text(), "");
    dialog.txtTarget->SetText("bleibt");
    // Both methods are called directly, past any disabled control, so they have to check
    // ReadOnlyMode themselves at the time of the call.
    dialog.ReadOnlyMode = true;
    dialog.TargetCheckClick();
    dialog.TargetButtonClick(); // no file dialog opens: it would wait for an answer
    EXPECT_EQ(dialog.txtTarget->Text(), "bleibt");

    // Undoes the process-wide settings for the tests that follow, and removes the variable again
    // if it was not set before.
    core::SetInternalRootsKey("");
    core::setSpecialFolderSourceForTests(nullptr);
    if (savedProgramDir)
        ::setenv("TARVO_PROGRAM_DIR", savedProgramDir->c_str(), 1);
    else
        ::unsetenv("TARVO_PROGRAM_DIR");
}
