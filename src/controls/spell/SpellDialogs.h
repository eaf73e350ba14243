#pragma once

#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace platform {
struct FileFailure;
}
namespace platform::spell {
class CustomDictionary;
class SpellChecker;
} // namespace platform::spell

namespace widgets {

class TFlatButton;

// The spell checker's own dialogs as the checker asks for them: each is created, connected to
// the checker, shown modally and freed; the result is the dialog's modal result.
int ShowSpellCheckConfigDialog(platform::spell::SpellChecker &spell, QWidget *owner);
int ShowCustomDictionariesDialog(platform::spell::SpellChecker &spell, QWidget *owner);
int ShowCustomDictionaryEditor(platform::spell::SpellChecker &spell,
                               platform::spell::CustomDictionary &dictionary,
                               QWidget *owner);

// Tells the user that a dictionary or the spelling settings could not be saved: the suite's
// error message with the file and the reason. Nothing is shown for a failure that is none.
void ShowSpellSaveFailure(const platform::FileFailure &failure);

// Asks the user for a further folder of main dictionaries; "" when cancelled.
std::string BrowseDictionaryFolder(QWidget *owner);
// Replaces the folder question, for tests; an empty function restores the file dialog.
using DictionaryFolderBrowser = std::function<std::string(QWidget *owner)>;
void SetDictionaryFolderBrowser(DictionaryFolderBrowser browser);

// The spell checker's user-interface text by number, for Qt.
QString SpellUiText(int number);

// A flat button of the spell dialogs: caption, accessible name, and at least the designed
// size, wider where the caption needs it.
TFlatButton *MakeSpellButton(QWidget *parent,
                             const char *objectName,
                             const std::string &caption,
                             int width,
                             int height = 23);
// Sizes a form built with layouts: the designed client size, larger where its texts need it
// (so no caption is cut), centred on the screen when `centred`; then the form-setup hook.
void FinishSpellForm(QWidget *form, int width, int height, bool centred);
// On the first show: grown to the texts the connection put in, and centred again when it was
// meant to be.
void FitSpellFormOnShow(QWidget *form);

// Sets a new caption and widens the button where it needs it.
void SetSpellButtonCaption(TFlatButton *button, const std::string &caption);

} // namespace widgets
