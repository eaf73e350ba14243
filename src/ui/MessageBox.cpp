/*
 * Shows modal message, question and input dialogs. Each call gets its form from CreateMessageBox,
 * fills it in, shows the panel it needs and reads the answer after exec returns. Messages first
 * pass through MessageToHtml, which unifies line breaks and shortens long texts. Strings are
 * Windows-1252 on the caller's side and are converted where they meet the widgets. The only state
 * kept between calls is the link opener, which takes the place of the desktop's own handling of
 * links.
 */
#include "ui/MessageBox.h"

#include "core/TextUtils.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "ui/FlatButton.h"
#include "ui/MessageBoxForm.h"
#include "ui/ModalResult.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>

#include <algorithm>

namespace widgets {

namespace {

LinkOpener &linkOpener()
{
    static LinkOpener opener;
    return opener;
}

// Only a to z change, whatever the locale, so umlauts must match exactly.
char asciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

QString applicationTitle()
{
    return QGuiApplication::applicationDisplayName();
}

} // namespace

std::string ErrorMessagePrefix()
{
    return "<B>M\xF6glicher Fehler:</B><BR>";
}

void ReplaceTextIgnoreCase(std::string &s, const std::string &oldText, const std::string &newText)
{
    // An empty oldText would match everywhere without moving i on, so the loop would not end.
    if (s.empty() || oldText.empty())
        return;
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        bool match = i + oldText.size() <= s.size();
        for (size_t k = 0; match && k < oldText.size(); ++k)
            match = asciiUpper(s[i + k]) == asciiUpper(oldText[k]);
        if (match) {
            // Inserted text goes to out and is not searched again, so newText may contain oldText.
            out += newText;
            i += oldText.size();
        } else {
            out += s[i++];
        }
    }
    s = std::move(out);
}

std::string MessageToHtml(const std::string &msg)
{
    std::string text = msg;
    ReplaceTextIgnoreCase(text, "\r\n", "<BR>");
    // Both ways of writing a line break, with the tag in upper or lower case, are now the same for
    // TextToLines.
    ReplaceTextIgnoreCase(text, "<BR>", "\r\n");
    const std::vector<std::string> lines = core::TextToLines(text);
    std::string result;
    for (size_t i = 0; i < lines.size(); ++i) {
        // An empty result takes the line without a break, so blank lines at the start vanish.
        if (result.empty())
            result = lines[i];
        else
            result += "<br>" + lines[i];
        // Of 30 lines, the first 21, a row of dots and the 30th are shown. Exactly 21 lines appear
        // in full.
        if (i == 20 && lines.size() > 21) {
            result += "<br>................<br>" + lines.back();
            break;
        }
    }
    return result;
}

void SetMessageBoxLinkOpener(LinkOpener opener)
{
    // An empty opener brings back opening through the desktop.
    linkOpener() = std::move(opener);
}

bool OpenMessageBoxLink(const std::string &url)
{
    if (linkOpener())
        return linkOpener()(url);
    const QString target = platform::Cp1252::toQString(url);
    const QUrl u = QUrl::fromUserInput(target);
    return u.isValid() && QDesktopServices::openUrl(u);
}

void ShowInfoBox(const std::string &msg, const std::string &helpText, const std::string &caption)
{
    auto box = CreateMessageBox();
    box->setHelpText({});
    box->FP_help->hide();
    box->setMessageHtml(MessageToHtml(msg));
    box->Pmsg->show();
    box->setWindowTitle(caption.empty() ? applicationTitle()
                                        : platform::Cp1252::toQString(caption));
    box->FBhelpS->setVisible(!helpText.empty());
    box->setHelpText(helpText);
    box->FB_BREAK2->setFocus();
    box->exec();
}

bool ShowQuestionBox(const std::string &msg,
                     const std::string &helpText,
                     const std::string &caption)
{
    auto box = CreateMessageBox();
    box->setHelpText({});
    box->FP_help->hide();
    box->setMessageHtml(MessageToHtml(msg));
    box->Pquestion->show();
    box->setWindowTitle(caption.empty() ? applicationTitle()
                                        : platform::Cp1252::toQString(caption));
    box->FBhelpQ->setVisible(!helpText.empty());
    box->setHelpText(helpText);
    box->FB_OK->setFocus();
    return box->exec() == mrOk;
}

void ShowInputBox(const std::string &defaultText,
                  const std::string &msg,
                  const std::string &helpText,
                  bool noCancel,
                  bool pickIndex,
                  const std::vector<std::string> *items,
                  std::string &result)
{
    auto box = CreateMessageBox();
    box->FB_HELPI->hide();
    box->setMessageHtml(MessageToHtml(msg));
    QComboBox *combo = box->FINPE;
    // Without items there is nothing to pick from, so pickIndex is ignored and the answer is text.
    const bool pickList = pickIndex && items;
    if (pickList) {
        combo->setEditable(false);
        combo->setPlaceholderText(QStringLiteral("Eingabe"));
    }
    if (items) {
        for (const std::string &item : *items)
            combo->addItem(platform::Cp1252::toQString(item));
    }
    if (pickList) {
        // An unknown default gives -1, so nothing is selected and the placeholder shows.
        combo->setCurrentIndex(
            combo->findText(platform::Cp1252::toQString(defaultText), Qt::MatchExactly));
    } else {
        // Adding items to an empty combo selects the first one, and clearing that selection
        // empties the edit field, so the default text has to come last.
        combo->setCurrentIndex(-1);
        combo->setEditText(platform::Cp1252::toQString(defaultText));
    }
    combo->setMaxVisibleItems(std::max(1, std::min(20, combo->count())));
    box->Pinput->show();
    box->setWindowTitle(applicationTitle());
    box->FB_HELPI->setVisible(!helpText.empty());
    box->FP_help->hide();
    box->FB_ICANCEL->setVisible(!noCancel);
    box->setHelpText(helpText);
    combo->setFocus();
    if (box->exec() == mrOk) {
        // Confirming with nothing selected gives -1, the same as cancelling; an empty text is just
        // as ambiguous.
        if (pickList)
            result = platform::IntToStr(combo->currentIndex());
        else
            result = core::Trim(platform::Cp1252::fromQString(combo->currentText()));
    } else {
        result = pickList ? "-1" : "";
    }
}

// Each entry holds lines: first the placeholder or the choices in braces, then the value, then
// suggestions for the list. On OK each entry is replaced by the chosen or typed text; on cancel
// the entries stay as they are.
bool ShowMultiInputBox(std::vector<std::string> &entries, const std::string &msg)
{
    // An empty list has no combo to size or show.
    if (entries.empty())
        return false;
    auto box = CreateMessageBox();
    box->Label1->hide();
    box->FINPE->hide();
    // The form's outer width: the client plus the dialog frame of 3 pixels on each side.
    const int comboWidth = (box->width() + 6 - 12) / int(entries.size());
    std::vector<QComboBox *> combos;
    for (const std::string &entry : entries) {
        auto *combo = new QComboBox(box->FlatPanel1);
        const int left = combos.empty() ? 1 : combos.back()->x() + combos.back()->width() + 1;
        combo->setGeometry(left, 2, comboWidth, 21);
        if (!combos.empty())
            QWidget::setTabOrder(combos.back(), combo);
        box->attachInputCombo(combo);

        std::vector<std::string> parts = core::TextToLines(entry);
        // Ensures that parts[0] and parts[1] exist, even for an empty entry.
        while (parts.size() < 2)
            parts.emplace_back();
        std::string emptyText = parts[0];
        const std::string value = parts[1];
        // {Ja}{Nein} becomes the two lines Ja and Nein; the trailing break is trimmed so that it
        // adds no empty choice.
        if (emptyText.find('{') != std::string::npos) {
            std::string choices;
            for (char c : emptyText) {
                if (c == '}')
                    choices += "\r\n";
                else if (c != '{')
                    choices += c;
            }
            for (const std::string &choice : core::TextToLines(core::Trim(choices)))
                combo->addItem(platform::Cp1252::toQString(choice));
            int index = 0;
            // 1 and 0 stand for the first and second choice; other values are looked up by their
            // text and fall back to the first.
            if (value == "1")
                index = 0;
            else if (value == "0")
                index = 1;
            else
                index = std::max(
                    0, combo->findText(platform::Cp1252::toQString(value), Qt::MatchExactly));
            combo->setEditable(false);
            // With a single choice, a value of 0 would point past the end of the list.
            combo->setCurrentIndex(std::min(index, combo->count() - 1));
            // Tells the reading loop after exec that this combo has fixed choices.
            combo->setProperty("Tag", 1);
        } else {
            combo->setEditable(true);
            // Otherwise Enter would add the typed text to the list.
            combo->setInsertPolicy(QComboBox::NoInsert);
            for (size_t k = 2; k < parts.size(); ++k)
                combo->addItem(platform::Cp1252::toQString(parts[k]));
            combo->setCurrentIndex(-1);
            combo->setEditText(platform::Cp1252::toQString(value));
            combo->lineEdit()->setPlaceholderText(platform::Cp1252::toQString(emptyText));
        }
        combo->show();
        combos.push_back(combo);
    }
    box->setMessageHtml(MessageToHtml(msg));
    box->Pinput->show();
    box->FB_HELPI->hide();
    box->FP_help->hide();
    box->setWindowTitle(applicationTitle());
    combos.front()->setFocus();
    if (box->exec() != mrOk)
        return false;
    for (size_t i = 0; i < entries.size(); ++i) {
        QComboBox *combo = combos[i];
        // The text of the choice is returned, so with {Ja}{Nein} an entry that came in with value
        // 1 goes out as Ja. Typed text is not trimmed here, unlike in ShowInputBox.
        entries[i] = combo->property("Tag").toInt() == 1
                         ? platform::Cp1252::fromQString(combo->itemText(combo->currentIndex()))
                         : platform::Cp1252::fromQString(combo->currentText());
    }
    return true;
}

} // namespace widgets
