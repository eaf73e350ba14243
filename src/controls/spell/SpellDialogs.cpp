/*
 * Shows the spell checker's dialogs modally and gives their buttons and forms a common way of
 * sizing. Each Show function connects the dialog's controller to the checker before the dialog
 * runs. Designed button sizes and a form's centred and shown marks are kept as dynamic properties
 * on the widgets, where a later caption change or the first show reads them back. A form therefore
 * goes through FinishSpellForm before FitSpellFormOnShow.
 */
#include "controls/spell/SpellDialogs.h"

#include "controls/spell/CustomDictionariesDialog.h"
#include "controls/spell/CustomDictionaryEditDialog.h"
#include "controls/spell/SpellCheckConfigDialog.h"
#include "platform/files/FileUpdate.h"
#include "platform/spell/SpellCheck.h"
#include "platform/spell/SpellChecker.h"
#include "platform/text/Cp1252.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/MessageBox.h"
#include "ui/Monitors.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QLayout>

#include <algorithm>

namespace widgets {

namespace {

DictionaryFolderBrowser &browserSlot()
{
    // One browser for the whole program, handed out by reference so that
    // SetDictionaryFolderBrowser can replace it in place.
    static DictionaryFolderBrowser browser;
    return browser;
}

constexpr const char *centredProperty = "spellFormCentred";
constexpr const char *shownProperty = "spellFormShown";

// Room for the caption beside the button's frame and margins.
constexpr int kCaptionPadding = 16;

// Ampersands mark the shortcut letter and are left out of the measurement. A text 170 pixels wide
// needs 170 + 16 = 186, which wins over a designed width of 160.
void fitButton(TFlatButton *button, int width, int height)
{
    QString text = platform::Cp1252::toQString(button->Caption());
    text.remove(QLatin1Char('&'));
    const int needed = button->fontMetrics().horizontalAdvance(text) + kCaptionPadding;
    const int textHeight = button->fontMetrics().height() + 6;
    button->setMinimumSize(std::max(width, needed), std::max(height, textHeight));
}

} // namespace

int ShowSpellCheckConfigDialog(platform::spell::SpellChecker &spell, QWidget *owner)
{
    TFSpellCheckConfigDialog dialog(owner);
    dialog.DialogControl.connect(spell);
    return dialog.exec();
}

int ShowCustomDictionariesDialog(platform::spell::SpellChecker &spell, QWidget *owner)
{
    TFCustomDictionariesDialog dialog(owner);
    dialog.DialogControl.connect(spell);
    return dialog.exec();
}

int ShowCustomDictionaryEditor(platform::spell::SpellChecker &spell,
                               platform::spell::CustomDictionary &dictionary,
                               QWidget *owner)
{
    TFCustomDictionaryEditDialog dialog(owner);
    dialog.DialogControl.connect(spell);
    // The dialog is given the address, so the dictionary has to live until exec returns.
    dialog.DialogControl.setCustomDictionary(&dictionary);
    return dialog.exec();
}

void ShowSpellSaveFailure(const platform::FileFailure &failure)
{
    if (failure.failed())
        ShowInfoBox(ErrorMessagePrefix() + failure.saveMessage());
}

std::string BrowseDictionaryFolder(QWidget *owner)
{
    if (browserSlot())
        return browserSlot()(owner);
    const QString folder = QFileDialog::getExistingDirectory(owner, SpellUiText(40));
    return platform::Cp1252::fromQString(folder);
}

void SetDictionaryFolderBrowser(DictionaryFolderBrowser browser)
{
    browserSlot() = std::move(browser);
}

QString SpellUiText(int number)
{
    return platform::Cp1252::toQString(platform::spell::spellUiString(number));
}

TFlatButton *MakeSpellButton(
    QWidget *parent, const char *objectName, const std::string &caption, int width, int height)
{
    auto *button = new TFlatButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setProperty("designWidth", width);
    button->setProperty("designHeight", height);
    SetSpellButtonCaption(button, caption);
    return button;
}

void FinishSpellForm(QWidget *form, int width, int height, bool centred)
{
    form->resize(width, height);
    if (QLayout *layout = form->layout()) {
        // The minimum size is current only after the layout is activated. A designed 400 x 300
        // with a minimum of 430 x 280 becomes 430 x 300.
        layout->activate();
        form->resize(form->size().expandedTo(layout->minimumSize()));
    }
    form->setProperty(centredProperty, centred);
    if (centred)
        SetFormPosition(form, FormPosition::ScreenCenter);
    SetupForm(form, true);
}

void FitSpellFormOnShow(QWidget *form)
{
    // Later shows stop here, so a size or place the user has chosen since is kept.
    if (form->property(shownProperty).toBool())
        return;
    form->setProperty(shownProperty, true);
    if (QLayout *layout = form->layout()) {
        layout->activate();
        form->resize(form->size().expandedTo(layout->minimumSize()));
    }
    // Growing the form has shifted its middle, so a centred form is placed anew. A negative
    // monitor number leaves it where it is.
    if (form->property(centredProperty).toBool()) {
        const int monitor = ChooseMonitor();
        if (monitor >= 0)
            PlaceFormOnMonitor(form, monitor, true);
    }
}

// Reads back the size stored by MakeSpellButton, which must set both properties before it calls
// this. Since the minimum is computed afresh, a shorter caption also lets the button return to its
// designed width.
void SetSpellButtonCaption(TFlatButton *button, const std::string &caption)
{
    button->setCaption(caption);
    fitButton(
        button, button->property("designWidth").toInt(), button->property("designHeight").toInt());
}

} // namespace widgets
