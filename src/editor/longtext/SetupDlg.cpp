/*
 * Reads and writes the picture and table defaults of one editor kind as user-mode keys, and lets
 * the user edit them in a modal-style dialog. Free functions hold the key names, defaults and
 * ranges, and the dialog goes through them for each value it loads or saves. Values travel from
 * the keys into the controls in showEvent and back from the controls in fokClick, so KeyPrefix,
 * DefaultX and DefaultY must be set before the dialog is shown. Saving the picture limits also
 * replaces the default column width, for which the dialog has no control.
 */
#include "editor/longtext/SetupDlg.h"

#include "controls/edits/FloatEdit.h"
#include "core/UserMode.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/ModalResult.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace office {

namespace {

// The prefix is copied into a std::string first because a string_view has no operator+ with a C
// string. Nothing is put between the two parts, so any separator must already be in the prefix.
std::string key(std::string_view prefix, const char *name)
{
    return std::string(prefix) + name;
}

// The clamp acts on the value returned, after the read has finished, so a stored 5000 with a range
// of 0 to 1000 reaches the caller as 1000. low must not exceed high, as std::clamp requires.
int readClamped(const std::string &name, int defaultValue, int low, int high)
{
    return std::clamp(core::UserModeReadInteger(name, defaultValue, {}, true), low, high);
}

} // namespace

TPictureLimits ReadPictureLimits(std::string_view prefix, int defaultX, int defaultY)
{
    return {readClamped(key(prefix, kSetupKeyPicturesX), defaultX, 0, 1000),
            readClamped(key(prefix, kSetupKeyPicturesY), defaultY, 0, 1000)};
}

void WritePictureLimits(TPictureLimits limits, std::string_view prefix)
{
    limits.X = std::clamp(limits.X, 0, 1000);
    limits.Y = std::clamp(limits.Y, 0, 1000);
    core::UserModeWriteInteger(key(prefix, kSetupKeyPicturesX), limits.X);
    core::UserModeWriteInteger(key(prefix, kSetupKeyPicturesY), limits.Y);
    // Uses the height after clamping. A height of 300 stores a width of 330; a height of 1000
    // stores 1100, which ReadDefaultColWidth hands out as 500, and a height of 0 stores 0, which
    // it hands out as 50.
    WriteDefaultColWidth(static_cast<int>(std::lround(1.1 * limits.Y)), prefix);
}

int ReadDefaultColWidth(std::string_view prefix)
{
    return readClamped(key(prefix, kSetupKeyColWidth), 300, 50, 500);
}

void WriteDefaultColWidth(int value, std::string_view prefix)
{
    core::UserModeWriteInteger(key(prefix, kSetupKeyColWidth), value);
}

bool ReadTablesBorderless(std::string_view prefix)
{
    return core::UserModeReadBool(key(prefix, kSetupKeyBorderless), false, {}, true);
}

void WriteTablesBorderless(bool value, std::string_view prefix)
{
    core::UserModeWriteBool(key(prefix, kSetupKeyBorderless), value);
}

bool ReadPictureSharpen(std::string_view prefix)
{
    // Sharpening is on until the user turns it off, whereas borderless tables start switched off.
    return core::UserModeReadBool(key(prefix, kSetupKeySharpen), true, {}, true);
}

void WritePictureSharpen(bool value, std::string_view prefix)
{
    core::UserModeWriteBool(key(prefix, kSetupKeySharpen), value);
}

} // namespace office

namespace office {

namespace {

// The edit takes whole numbers, but Value() is still rounded in fokClick before it becomes an int.
widgets::TI_FloatEdit *integerEdit(QWidget *parent, const char *name)
{
    auto *edit = new widgets::TI_FloatEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->DataType().SetKind(widgets::deInteger);
    return edit;
}

QLabel *htmlLabel(QWidget *parent, const char *name, const char *utf8)
{
    auto *label = new QLabel(QString::fromUtf8(utf8), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::RichText);
    return label;
}

} // namespace

// The controls are children of the dialog, which deletes them. Qt's default tab order follows the
// order of creation, so moving a member in the class also moves its place in that order.
TSetupDlg::TSetupDlg(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::WindowStaysOnTopHint)
    , LabelPictures(htmlLabel(this, "LabelPictures", "Einfügen von Bildern:"))
    , LabelX(htmlLabel(this, "LabelX", "Max. <B>Breite:</B>"))
    , LabelY(htmlLabel(this, "LabelY", "Max. <B>Höhe:</B>"))
    , DCFloatEditX(integerEdit(this, "DCFloatEditX"))
    , DCFloatEditY(integerEdit(this, "DCFloatEditY"))
    , sCheckBoxSharpen(new widgets::TsCheckBox(this))
    , LabelTables(htmlLabel(this, "LabelTables", "Einfügen von Tabellen:"))
    , sCheckBoxTablesBorderLess(new widgets::TsCheckBox(this))
    , LabelCtrl(htmlLabel(this, "LabelCtrl", "Alternativ <B>Strg </B> beim Erstellen halten"))
    , LabelHint(htmlLabel(this,
                          "LabelHint",
                          "Sie können diese Funktion temporär<br>deaktivieren über das "
                          "Menü<br><b><FONT color=\"#FF0000\">Bearbeiten</FONT></b><br><FONT "
                          "color=\"#FF0000\">Bilder nicht automatisch zuschneiden</FONT></b>"))
    , FCancel(new widgets::TFlatButton(this))
    , fok(new widgets::TFlatButton(this))
{
    setObjectName(QStringLiteral("SetupDlg"));
    setWindowTitle(QStringLiteral("Vorgaben"));
    sCheckBoxSharpen->setObjectName(QStringLiteral("sCheckBoxSharpen"));
    // The umlaut stands here as the single byte E4, while the texts given to htmlLabel are UTF-8;
    // the two kinds of literal must not be swapped.
    sCheckBoxSharpen->setCaption("Bilder beim Zuschneiden sch\xE4rfen");
    sCheckBoxTablesBorderLess->setObjectName(QStringLiteral("sCheckBoxTablesBorderLess"));
    sCheckBoxTablesBorderLess->setCaption("Unsichtbare R\xE4nder");
    FCancel->setObjectName(QStringLiteral("FCancel"));
    FCancel->setCaption("&Abbruch");
    fok->setObjectName(QStringLiteral("fok"));
    fok->setCaption("&Fertig");
    LabelX->setBuddy(DCFloatEditX);
    LabelY->setBuddy(DCFloatEditY);
    FCancel->OnClick = [this](widgets::TFlatButton *) { done(widgets::mrCancel); };
    fok->OnClick = [this](widgets::TFlatButton *) { fokClick(); };

    auto *grid = new QGridLayout(this);
    grid->addWidget(LabelPictures, 0, 0, 1, 2);
    grid->addWidget(LabelX, 1, 0);
    grid->addWidget(DCFloatEditX, 1, 1);
    grid->addWidget(LabelY, 2, 0);
    grid->addWidget(DCFloatEditY, 2, 1);
    grid->addWidget(sCheckBoxSharpen, 3, 0, 1, 2);
    grid->addWidget(LabelHint, 0, 2, 4, 1, Qt::AlignTop);
    grid->addWidget(LabelTables, 4, 0, 1, 2);
    grid->addWidget(sCheckBoxTablesBorderLess, 5, 0, 1, 2);
    grid->addWidget(LabelCtrl, 6, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FCancel);
    buttons->addWidget(fok);
    grid->addLayout(buttons, 7, 0, 1, 3);
    for (widgets::TFlatButton *b : {FCancel, fok})
        b->setMinimumSize(90, 26);
    for (widgets::TsCheckBox *b : {sCheckBoxSharpen, sCheckBoxTablesBorderLess})
        b->setMinimumSize(230, 20);
    widgets::SetupForm(this);
}

// Loads the controls on showing rather than in the constructor, because KeyPrefix and the defaults
// are set in between. Edits left over from an earlier showing are overwritten.
void TSetupDlg::showEvent(QShowEvent *event)
{
    const TPictureLimits limits = ReadPictureLimits(KeyPrefix, DefaultX, DefaultY);
    DCFloatEditX->SetValue(limits.X);
    DCFloatEditY->SetValue(limits.Y);
    sCheckBoxTablesBorderLess->setChecked(ReadTablesBorderless(KeyPrefix));
    sCheckBoxSharpen->setChecked(ReadPictureSharpen(KeyPrefix));
    QDialog::showEvent(event);
    if (const QScreen *screen = this->screen())
        move(screen->geometry().center() - rect().center());
}

void TSetupDlg::keyPressEvent(QKeyEvent *event)
{
    // Plain F3 saves like the Fertig button. Other keys go to QDialog, where Esc closes the dialog
    // without writing.
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        fokClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Writes all settings before closing. lround takes halves away from zero, so 120.5 becomes 121,
// and WritePictureLimits then applies the range. The column width is derived again even if the
// height was not changed.
void TSetupDlg::fokClick()
{
    WritePictureLimits({static_cast<int>(std::lround(DCFloatEditX->Value())),
                        static_cast<int>(std::lround(DCFloatEditY->Value()))},
                       KeyPrefix);
    WriteTablesBorderless(sCheckBoxTablesBorderLess->Checked(), KeyPrefix);
    WritePictureSharpen(sCheckBoxSharpen->Checked(), KeyPrefix);
    done(widgets::mrOk);
}

} // namespace office
