/*
 * Runs the modal setup dialog, answers it by key or button, and checks what it displays, what
 * exec() returns and what ends up in UserMode.INI. runDialog sets the prefix and defaults, copies
 * the displayed values into a Shown and then passes the dialog to the test's callback, which has
 * to close it so that exec() can return. The tests read the outcome back through the reader
 * functions or as raw text from iniText(). Opening the dialog already writes keys, so tests that
 * need a clean state delete the file first.
 */
#include "TableCommandFixture.h"

#include "controls/edits/FloatEdit.h"
#include "core/UserMode.h"
#include "editor/longtext/SetupDlg.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/ModalResult.h"

#include "support/DialogDriver.h"

#include <QKeyEvent>
#include <QLabel>

using namespace office;
using editortest::TableCommandTest;

namespace {

const std::string kPrefix = "TDefaultLongTextEditor.";

// The -1 start values lie outside what the dialog can show (0 to 1000), so fields that were not
// filled in fail the checks.
struct Shown
{
    double x = -1;
    double y = -1;
    bool borderless = false;
    bool sharpen = false;
};

// Opens the dialog with the long-text editor's prefix and defaults, notes what it shows, lets
// `act` answer it and gives the modal result.
int runDialog(Shown &shown, const std::function<void(TSetupDlg &)> &act)
{
    TSetupDlg dialog;
    dialog.KeyPrefix = kPrefix;
    dialog.DefaultX = 200;
    dialog.DefaultY = 200;
    QObject answers;
    testsupport::whenShown<TSetupDlg>(
        [&](TSetupDlg &d) {
            // The values are copied before `act` runs, because `act` may overwrite the fields and
            // close the dialog.
            shown = {d.DCFloatEditX->Value(),
                     d.DCFloatEditY->Value(),
                     d.sCheckBoxTablesBorderLess->Checked(),
                     d.sCheckBoxSharpen->Checked()};
            act(d);
        },
        &answers);
    return dialog.exec();
}

} // namespace

TEST_F(TableCommandTest, TheSetupDialogShowsClampedValuesAndCancellingWritesOnlyTheReadBacks)
{
    // Both numbers are out of range on purpose: 5000 has to appear as 1000 and -5 as 0.
    core::UserModeWriteInteger(kPrefix + kSetupKeyPicturesX, 5000);
    core::UserModeWriteInteger(kPrefix + kSetupKeyPicturesY, -5);
    Shown shown;
    const int result = runDialog(shown, [](TSetupDlg &d) {
        d.DCFloatEditX->SetValue(300); // typed, then cancelled with Esc
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&d, &esc);
    });
    EXPECT_NE(result, widgets::mrOk);
    EXPECT_EQ(shown.x, 1000);
    EXPECT_EQ(shown.y, 0);
    EXPECT_FALSE(shown.borderless);
    EXPECT_TRUE(shown.sharpen);
    // Only the two picture limits were stored beforehand, so the other two keys can exist only
    // because opening the dialog wrote their defaults.
    const std::string ini = iniText();
    for (const char *key :
         {kSetupKeyPicturesX, kSetupKeyPicturesY, kSetupKeySharpen, kSetupKeyBorderless})
        EXPECT_NE(ini.find(kPrefix + key + "="), std::string::npos) << key;
    EXPECT_NE(ini.find(kPrefix + kSetupKeySharpen + "=1"), std::string::npos);
    // Clamping affects the display only: neither the typed 300 nor the shown 1000 may replace the
    // stored 5000 on cancel.
    EXPECT_EQ(core::UserModeReadInteger(kPrefix + kSetupKeyPicturesX, 0), 5000);
    // the long-text editor's defaults reach a dialog without keys
    std::remove(dir.file("UserMode.INI").c_str());
    runDialog(shown, [](TSetupDlg &d) { d.FCancel->Click(); });
    EXPECT_EQ(shown.x, 200);
    EXPECT_EQ(shown.y, 200);
    EXPECT_NE(iniText().find(kPrefix + kSetupKeyPicturesY + "=200"), std::string::npos);
}

TEST_F(TableCommandTest, FinishingTheSetupDialogWritesItsValuesAndTheColumnWidth)
{
    struct Case
    {
        const char *name;
        bool byF3;
    };
    for (const Case c : {Case{"Fertig", false}, Case{"F3", true}}) {
        SCOPED_TRACE(c.name);
        // Each round starts without the file, so values saved by the button round cannot satisfy
        // the F3 round.
        std::remove(dir.file("UserMode.INI").c_str());
        Shown shown;
        const int result = runDialog(shown, [&](TSetupDlg &d) {
            // All four values differ from the defaults 200, 200, off and on, so saving nothing
            // would be noticed.
            d.DCFloatEditX->SetValue(350);
            d.DCFloatEditY->SetValue(400);
            d.sCheckBoxTablesBorderLess->setChecked(true);
            d.sCheckBoxSharpen->setChecked(false);
            if (c.byF3) {
                QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
                QApplication::sendEvent(&d, &f3);
            } else {
                d.fok->Click();
            }
        });
        EXPECT_EQ(result, widgets::mrOk);
        // The arguments 1 and 1 differ from 350 and 400, so the expected numbers must come from
        // the stored keys.
        const TPictureLimits limits = ReadPictureLimits(kPrefix, 1, 1);
        EXPECT_EQ(limits.X, 350);
        EXPECT_EQ(limits.Y, 400);
        EXPECT_EQ(ReadDefaultColWidth(kPrefix), 440);
        EXPECT_TRUE(ReadTablesBorderless(kPrefix));
        EXPECT_FALSE(ReadPictureSharpen(kPrefix));
        // nothing without the prefix
        EXPECT_EQ(iniText().find("\nTSetupDlg."), std::string::npos);
    }
}

TEST_F(TableCommandTest, TheSetupDialogCarriesItsTexts)
{
    TSetupDlg d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Vorgaben"));
    // Captions are byte strings with the umlaut as the single byte E4. The hex escape ends there
    // because the next letter, r or n, is not a hex digit.
    EXPECT_EQ(d.sCheckBoxSharpen->Caption(), "Bilder beim Zuschneiden sch\xE4rfen");
    EXPECT_EQ(d.sCheckBoxTablesBorderLess->Caption(), "Unsichtbare R\xE4nder");
    EXPECT_EQ(d.FCancel->Caption(), "&Abbruch");
    EXPECT_EQ(d.fok->Caption(), "&Fertig");
    EXPECT_EQ(d.LabelY->text(), QString::fromUtf8("Max. <B>Höhe:</B>"));
    EXPECT_EQ(d.LabelCtrl->text(), QStringLiteral("Alternativ <B>Strg </B> beim Erstellen halten"));
    EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
}
