/*
 * Moves the mail's text between the body edit, the list of short texts, the stored files and the
 * job's document. setupTexts attaches the handlers to widgets that must already exist, and
 * releaseTexts takes the body out of the spell checker again. The popup menu is rebuilt whenever
 * it opens; its items carry a number that BodyMenuCommand turns back into a command or an index
 * into BodyHistory. Short texts are kept as one string each, with marks for line breaks and the
 * salutation that are put in on saving and resolved on use. BodyChanged and InitialBody tell the
 * user's own text from a preset one, and confirmForeignText checks for characters that Cp1252
 * cannot hold.
 */
#include "sending/SendDlg.h"

#include "controls/popups/MessageWindow.h"
#include "controls/spell/SpellingForm.h"
#include "core/FileLinksCommands.h"
#include "core/TextUtils.h"
#include "editor/documents/FullMemoForm.h"
#include "platform/Logging.h"
#include "platform/files/Stream.h"
#include "platform/paint/Canvas.h"
#include "platform/paint/CanvasColors.h"
#include "platform/spell/SpellCheck.h"
#include "platform/spell/SpellChecker.h"
#include "platform/spell/TextEditAccess.h"
#include "platform/text/Cp1252.h"
#include "sending/Logging.h"
#include "sending/ManySalutations.h"
#include "sending/PdfProtectionQuestion.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/MessageBox.h"
#include "ui/RichEditWithLinks.h"
#include "ui/menus/MenuItems.h"
#include "ui/menus/OxMenus.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLineEdit>
#include <QStyle>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <memory>

// The send dialog's body and subject texts: the body edit's events, the text menu with the
// remembered short texts, the salutations, the document's upper and lower texts, the subject
// template, the spelling of the body and the hint on "Weiter".

namespace office {

namespace {

using platform::Cp1252;

// The tags of the items the text menu builds at popup; a text's index is added to its base.
enum BodyMenuTag : int {
    // Carried by separators and by the parent of the edit submenu; BodyMenuCommand does nothing
    // for it.
    tagNone = 0,
    tagPdfDefault,
    tagRemember,
    tagEditNew,
    tagSubject,
    tagSpelling,
    tagPdfProtection,
    tagHistory = 1000,
    tagEditText = 2000,
};
// The tag bases lie 1000 apart, so this limit keeps the ranges separate: the last history tag is
// 1000 + 999 = 1999, just below tagEditText.
constexpr int kMaxTexts = 1000;
constexpr std::size_t kMenuCaptionLength = 50;

// Stands for a line break inside a short text, so that each text stays a single entry when the
// list is saved.
const char *const kEnter = "[ENTER]";
// Takes the place of the current salutation in a saved text, so that the text fits the next
// addressee too.
const char *const kSalutationMark = "[BRIEFANREDE]";
// The page break line as it appears in converted document texts; ConvertRtfToPlain removes it.
const char *const kPageMark = "<-----NEUE SEITE-----\xAC";
const char *const kNothingStored = "Bei der Adresse ist <b>nichts hinterlegt</b>.";
const char *const kPdfAttachmentBody = "Diese Email enth\xE4lt einen Anhang im PDF-Format.";
const char *const kNewTextLine = "Geben Sie hier Ihren Text ein..";

// Every occurrence of `what`, ASCII letters compared without regard to case, becomes `with`.
std::string replaceAllNoCase(std::string text, const std::string &what, const std::string &with)
{
    core::ReplaceAllText(text, what, with);
    return text;
}

// Gives one piece more than there are separators: "a[ENTER]b" becomes "a" and "b", and an empty
// text becomes one empty line. The separator must not be empty, because find would then match at
// the same place forever.
std::vector<std::string> splitLines(const std::string &text, const std::string &separator)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos;
         at = text.find(separator, from)) {
        lines.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    // The rest behind the last separator counts even when it is empty, so a closing line break
    // survives splitting and joining.
    lines.push_back(text.substr(from));
    return lines;
}

// The counterpart of splitLines for "\r\n". Breaks stand between the lines and not after the last;
// an empty list gives an empty text.
std::string joinLines(const std::vector<std::string> &lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}

// The caption of a remembered text in the menu: one line, at most 50 characters and "...".
std::string historyCaption(const std::string &text)
{
    // Trimming comes after the replacement, so marks at either end leave no blanks. Cutting by
    // bytes cannot split a character, as Cp1252 uses one byte for each.
    std::string caption = core::Trim(core::ReplaceAll(text, kEnter, " "));
    if (caption.size() > kMenuCaptionLength)
        caption = caption.substr(0, kMenuCaptionLength) + "...";
    return caption;
}

// Works on an item instead of a menu, so the same helper fills the top level and the edit submenu.
widgets::TMenuItem *addItem(widgets::TMenuItem *parent,
                            const std::string &caption,
                            int tag,
                            const std::function<void(widgets::TMenuItem *)> &onClick)
{
    auto item = std::make_unique<widgets::TMenuItem>();
    item->setCaption(caption);
    item->Tag = tag;
    item->OnClick = onClick;
    return parent->Add(std::move(item));
}

// The component a dialog found is still the program's (the program's end frees it).
bool stillAlive(platform::spell::SpellChecker *spell)
{
    // The order matters: exists() is asked first because instance() would create a checker. The
    // address is compared so that a checker made later is not taken for the one the body was
    // registered with.
    return spell && platform::spell::SpellChecker::exists()
           && &platform::spell::SpellChecker::instance() == spell;
}

// The relative luminance of a colour and the contrast of two, as accessibility guides count
// them; 4.5 is their least contrast for normal text.
constexpr double kReadableContrast = 4.5;

// Undoes the sRGB curve for each channel and weights the results by how bright the eye sees them.
// The weights add up to 1, so white gives 1 and black 0.
double relativeLuminance(const QColor &color)
{
    const auto channel
        = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
           + 0.0722 * channel(color.blueF());
}

// The order of the colours does not matter. The result runs from 1 for equal colours to 21 for
// black and white, that is 1.05 / 0.05.
double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// 16 by 16 on the screen, in as many pixels as the control's screen has.
QImage informationGlyph(qreal pixelRatio)
{
    return QApplication::style()
        ->standardIcon(QStyle::SP_MessageBoxInformation)
        .pixmap(QSize(16, 16), pixelRatio)
        .toImage();
}

} // namespace

// The text is built at the first call and lives until the program ends, so the reference stays
// valid. Other methods compare the body with it to see whether the user has left it as it was.
const std::string &BuiltInPdfBodyText()
{
    static const std::string text = "Sehr geehrte Damen und Herren,\r\n\r\nDie angeforderten "
                                    "Dokumente finden Sie im Anhang.\r\n\r\nMit freundlichen "
                                    "Gr\xFCssen\r\nGesch\xE4"
                                    "ftsf\xFChrer";
    return text;
}

// ---- creation and destruction ----------------------------------------------------------

void TSendDlg::setupTexts()
{
    // The body, the button and the two menu items used here come from createComponents, which has
    // to run first.
    subbody->OnHyperlinkClicked
        = [this](widgets::TRichEditWithLinks *, int, int, const std::string &link) {
              BodyLinkClicked(link);
          };
    fsbrfan->OnClick = [this](widgets::TFlatButton *) { fsbrfanClick(); };
    UpperTextItem->OnClick = [this](widgets::TMenuItem *) { InsertDocumentTexts(false); };
    UpperLowerTextItem->OnClick = [this](widgets::TMenuItem *) { InsertDocumentTexts(true); };

    SalutationMenu = new widgets::ToxPopupMenu(this);
    SalutationMenu->setObjectName(QStringLiteral("SalutationMenu"));
    widgets::ApplyStandardMenuLook(*SalutationMenu, "Namen", platform::clYellow, false, 9);
    // The entries depend on the address, so they are made anew at each opening.
    SalutationMenu->OnPopup = [this](widgets::ToxPopupMenu *) { FillSalutationMenu(); };

    // The checker is optional. When there is one, it holds on to the body edit from here until
    // releaseTexts.
    LiveSpell = FindLiveSpell();
    if (LiveSpell)
        LiveSpell->live().registerEdit(subbody);
}

void TSendDlg::releaseTexts()
{
    // The checker may have gone before the dialog, so the stored pointer is compared and not used
    // directly. Unregistering must happen while subbody still exists.
    if (stillAlive(LiveSpell))
        LiveSpell->live().unregisterEdit(subbody);
    LiveSpell = nullptr;
    // The pointer may be null when no hint is there, and deleting null does nothing.
    delete WeiterHint.data();
}

platform::spell::SpellChecker *TSendDlg::FindLiveSpell()
{
    // The module is always a program here; the component exists once the program made it.
    // Asking for the instance would create one that nobody has set up.
    if (!platform::spell::SpellChecker::exists())
        return nullptr;
    return &platform::spell::SpellChecker::instance();
}

// ---- the body edit -----------------------------------------------------------------------

bool TSendDlg::textEvent(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::Show) {
        // The shortcuts of the document texts work before the menu was ever opened.
        UpperTextItem->setVisible(JobId != 0 && HasUpperText);
        // A JobId of 0 means that there is no job to take texts from. BuildTextMenu repeats the
        // test, as the job's data may have changed since the dialog was shown.
        UpperLowerTextItem->setVisible(JobId != 0 && HasLowerText);
    } else if (watched == subbody) {
        // Opening the body's own menu is no leaving of the body.
        if (event->type() == QEvent::FocusIn
            && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            BodyEnter();
        else if (event->type() == QEvent::FocusOut
                 && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            BodyExit();
    } else if (watched == FlatButton_change_faxnumber) {
        // The hint appears for a mail address, told by its "@", while the body is still the
        // built-in text apart from blanks at its ends. A fax number never brings it up.
        if (event->type() == QEvent::Enter) {
            const std::string destination = Cp1252::fromQString(FlatEdit_faxnumber_->text());
            if (destination.find('@') != std::string::npos
                && core::Trim(BodyText()) == core::Trim(BuiltInPdfBodyText()))
                ShowBalloonHint(FlatButton_change_faxnumber,
                                1,
                                "Hinweis",
                                "\xC4ndern Sie Bitte den Text nach Ihren W\xFCnschen.",
                                0xFF0000,
                                0x800000);
        } else if (event->type() == QEvent::Leave && WeiterHint) {
            WeiterHint->ClosePopup();
        }
    }
    // The event goes on to its widget in every case; this method just looks on.
    return false;
}

void TSendDlg::BodyEnter()
{
    // The designed white field with dark text, also under a dark palette.
    QPalette palette = subbody->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    subbody->setPalette(palette);
    // A preset text is selected so that typing replaces it, while a text of the user's own is left
    // alone. Typing something and restoring the initial text by hand counts as preset again, which
    // is why BodyChanged alone is not enough.
    if (!(BodyChanged && BodyText() != InitialBody))
        subbody->selectAll();
}

// Takes the panel's own colours, so the field blends into the panel until it has the focus again.
void TSendDlg::BodyExit()
{
    QPalette palette = subbody->palette();
    palette.setColor(QPalette::Base, Pmailtype->palette().color(QPalette::Window));
    palette.setColor(QPalette::Text, Pmailtype->palette().color(QPalette::WindowText));
    subbody->setPalette(palette);
}

void TSendDlg::BodyLinkClicked(const std::string &link)
{
    core::OpenDocumentLink(link);
}

// The text goes through the clipboard and takes the place of what was there. The focus is set
// before pasting, and gaining it can run BodyEnter, which selects a preset body; the pasted text
// then replaces that body. In a changed body it goes in at the cursor or over the selection.
void TSendDlg::pasteIntoBody(const std::string &text)
{
    QApplication::clipboard()->setText(Cp1252::toQString(text));
    subbody->setFocus();
    subbody->paste();
}

// ---- the text menu ---------------------------------------------------------------------

void TSendDlg::BuildTextMenu()
{
    widgets::TMenuItem *items = PopupMenu_sendbodyHis->Items();
    const bool selection = subbody->textCursor().hasSelection();
    // Cut and copy need a selection. The indexes follow the order in which createComponents added
    // the items.
    items->Items(0)->setEnabled(selection);
    items->Items(1)->setEnabled(selection);
    items->Items(2)->setEnabled(true);
    UpperTextItem->setVisible(JobId != 0 && HasUpperText);
    UpperLowerTextItem->setVisible(JobId != 0 && HasLowerText);

    // Drops what the last opening added, from the end so that the remaining indexes stay valid.
    // The seven fixed items stay, and with them their shortcuts.
    while (items->Count() > 7)
        items->Delete(items->Count() - 1);
    const auto command = [this](widgets::TMenuItem *item) { BodyMenuCommand(item); };
    const int texts = std::min(static_cast<int>(BodyHistory.size()), kMaxTexts);
    if (texts > 0) {
        addItem(items, "-", tagNone, nullptr);
        for (int i = 0; i < texts; ++i)
            addItem(items,
                    historyCaption(BodyHistory[static_cast<std::size_t>(i)]),
                    tagHistory + i,
                    command);
    }
    addItem(items, "-", tagNone, nullptr);
    if (scpdf->Checked())
        addItem(items,
                "Aktuellen Text als Standard f\xFCr PDF \xFC"
                "bernehmen",
                tagPdfDefault,
                command);
    addItem(items, "Text merken", tagRemember, command);
    // Without texts the item opens the editor for a new one directly. Otherwise it becomes the
    // parent of a submenu with one entry for each text and has no command of its own.
    if (texts == 0) {
        addItem(items, "Texte manuell bearbeiten..", tagEditNew, command);
    } else {
        widgets::TMenuItem *edit = addItem(items, "Texte manuell bearbeiten..", tagNone, nullptr);
        for (int i = 0; i < texts; ++i)
            addItem(edit,
                    historyCaption(BodyHistory[static_cast<std::size_t>(i)]),
                    tagEditText + i,
                    command);
    }
    // editSubjectTemplate relies on this condition for MailTexts.
    if (MailTexts && MailTexts->Number != 0)
        addItem(items, "Standard-Betreffzeile \xE4ndern..", tagSubject, command);
    // Asked at each opening, since the checker can go while the dialog is open; checkBodySpelling
    // asks once more when it runs.
    if (stillAlive(LiveSpell)) {
        addItem(items, "-", tagNone, nullptr);
        addItem(items, "Rechtschreibung", tagSpelling, command);
    }
    if (scpdf->Checked()) {
        addItem(items, "-", tagNone, nullptr);
        addItem(items, "PDF Schutz \xE4ndern", tagPdfProtection, command);
    }
}

void TSendDlg::BodyMenuCommand(widgets::TMenuItem *item)
{
    if (!item)
        return;
    const int tag = item->Tag;
    // Handlers run from Qt's event loop, which exceptions must not pass through.
    try {
        // The highest range is tested first, because a tag of 2003 is also above tagHistory. 2003
        // edits text 3, and 1003 puts text 3 into the body.
        if (tag >= tagEditText) {
            editSmallBody(tag - tagEditText);
        } else if (tag >= tagHistory) {
            applyHistoryText(tag - tagHistory);
        } else {
            switch (tag) {
            case tagPdfDefault:
                takeBodyAsPdfDefault();
                break;
            case tagRemember:
                rememberBody();
                break;
            case tagEditNew:
                editSmallBody(-1);
                break;
            case tagSubject:
                editSubjectTemplate();
                break;
            case tagSpelling:
                checkBodySpelling();
                break;
            case tagPdfProtection:
                if (PdfProtectionQuestion *question = pdfProtectionQuestion())
                    question->AskPDFProtection(
                        true, "<b>Schutz \xE4ndern f\xFCr PDF-eMail:</b> " + CurrentSubject());
                break;
            default:
                break;
            }
        }
    } catch (const std::exception &e) {
        // The body and the texts stay as they were; nothing the user typed is lost.
        qCWarning(lcOffice) << "send dialog: text command" << Cp1252::toQString(item->Caption())
                            << "failed:" << platform::exceptionText(e);
    }
}

void TSendDlg::applyHistoryText(int index)
{
    // The index comes from a menu tag and the list may have changed since, so one out of range is
    // ignored.
    if (index < 0 || index >= static_cast<int>(BodyHistory.size()))
        return;
    std::string text
        = core::ReplaceAll(BodyHistory[static_cast<std::size_t>(index)], kEnter, "\r\n");
    // Resolves the mark with the current salutation, the reverse of what rememberBody does.
    text = replaceAllNoCase(text, kSalutationMark, Salutation);
    SetBodyText(text);
    // A text equal to the initial one is no change, even though setting it may have marked the
    // body as changed.
    if (BodyText() == InitialBody)
        BodyChanged = false;
}

void TSendDlg::rememberBody()
{
    const std::string body = BodyText();
    if (body == InitialBody)
        return;
    // With the salutation "Guten Tag," the body "Guten Tag,\r\nDanke" is kept as
    // "[BRIEFANREDE][ENTER]Danke". The salutation is replaced before the line breaks, since one
    // with several lines would no longer be found once they have become marks.
    std::string text = replaceAllNoCase(core::Trim(body), core::Trim(Salutation), kSalutationMark);
    text = core::ReplaceAll(core::Trim(text), "\r\n", kEnter);
    // A blank body is no text to remember (it would vanish at the next load anyway).
    if (text.empty())
        return;
    // A text that is already in the list is neither added again nor moved to the front.
    const bool known
        = std::any_of(BodyHistory.begin(), BodyHistory.end(), [&](const std::string &each) {
              return Cp1252::sameText(each, text);
          });
    if (known)
        return;
    // The newest text comes first in the list and so in the menu. The whole list is written, not
    // just the new entry.
    BodyHistory.insert(BodyHistory.begin(), text);
    MailTexts->SaveText(BodyHistory, SmallBodyFile);
}

void TSendDlg::takeBodyAsPdfDefault()
{
    // The default exists in two forms: the file gets the mark so that it suits other addressees,
    // while the copy in memory keeps the salutation as it stands in the body and ends with a line
    // break.
    const std::string text = BodyText() + "\r\n";
    const std::string stored
        = replaceAllNoCase(BodyText(), core::Trim(Salutation), kSalutationMark);
    MailTexts->SaveText(splitLines(stored, "\r\n"), SmallBodyPdfDefaultFile);
    PdfBodyText = text;
}

void TSendDlg::editSmallBody(int index)
{
    // -1 from the menu and any index outside the list both mean a new text.
    const bool isNew = index < 0 || index >= static_cast<int>(BodyHistory.size());
    std::vector<std::string> lines
        = isNew ? std::vector<std::string>{kNewTextLine}
                : splitLines(BodyHistory[static_cast<std::size_t>(index)], kEnter);
    const std::string caption = "Texte bearbeiten|Sie d\xFCrfen den Platzhalter <b>"
                                + core::MakeHtmlLink(kSalutationMark, {})
                                + "</b> verwenden.<br><br>";
    // The editor changes the lines in place. Any result other than 1 leaves the list and the file
    // as they were.
    if (ShowFullMemoForm(
            1, 0, 0, lines, caption, 20000, 0, 0, 0, "SendTargetChanger.SmallBody.Editor", 1, {})
        != 1)
        return;
    // Brings the edited lines back into the one-string form: "a" and "b" become "a[ENTER]b".
    // Trimming first means that blank lines at the ends leave no marks.
    const std::string text = core::ReplaceAll(core::Trim(joinLines(lines)), "\r\n", kEnter);
    // A new text goes to the end of the list, unlike a remembered one. An empty new text is
    // dropped, and emptying an existing text removes it.
    if (isNew) {
        if (!text.empty())
            BodyHistory.push_back(text);
    } else if (!text.empty()) {
        BodyHistory[static_cast<std::size_t>(index)] = text;
    } else {
        BodyHistory.erase(BodyHistory.begin() + index);
    }
    // An empty list removes the file instead of saving an empty one.
    if (!BodyHistory.empty()) {
        MailTexts->SaveText(BodyHistory, SmallBodyFile);
    } else {
        BodyHistory.clear();
        MailTexts->DeleteText(SmallBodyFile);
    }
}

void TSendDlg::editSubjectTemplate()
{
    std::string stored;
    MailTexts->LoadSubjectTemplate(stored);
    // Without a stored template the editor starts with no lines; splitLines would give it one
    // empty line.
    std::vector<std::string> lines;
    if (!stored.empty())
        lines = splitLines(stored, "\r\n");
    const auto link = [](const std::string &name) { return core::MakeHtmlLink(name, {}); };
    std::string caption = "Betreffzeile bearbeiten|Sie d\xFCrfen einen beliebigen Text "
                          "eintragen, als Platzhalter d\xFCrfen verwendet werden:<br><b>"
                          + link("[TYP]") + " " + link("[NUMMER]") + " " + link("[KNR]") + " "
                          + link("[DATE]") + link("[REF]") + " ";
    // The names offered here vary, so they are added to the fixed placeholders in the same
    // bracketed form.
    for (const std::string &info : InfoPlaceholderNames())
        caption += link("[" + info + "] ");
    caption += "</b><br>Beispiel:<br>Eingabe hier:\tSie erhalten hiermit Ihre [TYP] Nr. "
               "[NUMMER]<br>Ergebnis:\tSie erhalten hiermit Ihre Rechnung Nr. 283712<br>";
    if (ShowFullMemoForm(
            1, 0, 0, lines, caption, 20000, 0, 0, 0, "SendTargetChanger.Subject.Editor", 1, {})
        != 1)
        return;
    // The new template is saved first and then applied at once, so the subject field shows its
    // result for this mail.
    MailTexts->SaveSubjectTemplate(lines);
    std::string subject;
    MailTexts->ApplySubjectTemplate({}, subject);
    SetSubject(subject);
}

void TSendDlg::checkBodySpelling()
{
    if (!stillAlive(LiveSpell))
        return;
    widgets::TSpellingForm form(this);
    // The form has to be connected before the check starts, or the first finding would have
    // nowhere to go. The form and the text access live on the stack and end with this method.
    form.DialogControl.connect(*LiveSpell);
    platform::spell::TextEditAccess text(subbody);
    platform::spell::checkText(*LiveSpell, text, form.DialogControl);
}

// ---- salutations -------------------------------------------------------------------------

void TSendDlg::fsbrfanClick()
{
    // When the hook is set and reports lines, the names menu opens at the button's lower left
    // corner and FillSalutationMenu supplies its entries. In the other cases the single Salutation
    // goes straight into the body.
    const SalutationLinesProc &lines = SalutationLinesHook();
    if (lines && lines(AddressExtraData, nullptr, Salutations)) {
        const QPoint corner = fsbrfan->mapToGlobal(QPoint(0, fsbrfan->height()));
        SalutationMenu->Popup(corner.x(), corner.y());
        return;
    }
    const std::string salutation = core::Trim(Salutation);
    if (salutation.empty()) {
        widgets::ShowInfoBox(kNothingStored);
        return;
    }
    // The blank at the end lets the user type on directly.
    pasteIntoBody(salutation + " ");
}

void TSendDlg::FillSalutationMenu()
{
    // Runs at every opening, so the old entries must go first. Without a hook the menu stays
    // empty.
    SalutationMenu->Items()->Clear();
    if (const AddressPopupProc &fill = AddressPopupHook())
        fill(*SalutationMenu,
             subbody,
             AddressExtraData,
             Salutations,
             Salutation,
             [this](widgets::TMenuItem *item) { InsertSalutationName(item); });
}

void TSendDlg::InsertSalutationName(widgets::TMenuItem *item)
{
    // The caption itself is what gets pasted, so these entries must show exactly the text that is
    // meant for the mail.
    if (item)
        pasteIntoBody(core::Trim(item->Caption()) + " ");
}

// ---- the document's upper and lower texts ------------------------------------------------

void TSendDlg::InsertDocumentTexts(bool withLower)
{
    // The texts belong to a job, and without one there is nothing to insert.
    if (JobId == 0)
        return;
    const std::string body = core::Trim(BodyText());
    // A preset body makes way for the document's text. Anything else is kept, and the text goes in
    // at the cursor or replaces the selection.
    if (body == core::Trim(BuiltInPdfBodyText()) || (withLower && body == kPdfAttachmentBody))
        subbody->clear();
    const auto plain = [this](bool has, const std::string &rtf) {
        std::string text;
        if (has) {
            platform::MemoryStream stream(rtf);
            ConvertRtfToPlain(stream, text);
        }
        return text;
    };
    std::string text;
    if (!withLower) {
        if (!HasUpperText)
            return;
        text = plain(true, UpperTextRtf);
    } else {
        // A missing part counts as empty. With a lower text alone the result therefore begins with
        // a line break.
        text = core::Trim(plain(HasUpperText, UpperTextRtf)) + "\r\n"
               + core::Trim(plain(HasLowerText, LowerTextRtf));
    }
    // insertText starts a new paragraph at each "\n", so the pairs are reduced to that first. The
    // insertion can be undone like typing.
    subbody->textCursor().insertText(Cp1252::toQString(core::ReplaceAll(text, "\r\n", "\n")));
}

// The text is cleared at the start and again after an exception, so the caller gets either the
// whole converted text or an empty one.
void TSendDlg::ConvertRtfToPlain(platform::Stream &stream, std::string &text)
{
    text.clear();
    try {
        // A hidden edit of the dialog reads the RTF as the body's own edit would.
        std::unique_ptr<QTextEdit> edit(new QTextEdit(this));
        // The edit is a child of the dialog but is deleted when this block ends, which also takes
        // it off the dialog's list of children.
        edit->hide();
        edit->setGeometry(-1000, -1000, 600, 600);
        QFont font(QString::fromLatin1(platform::DefaultFontName));
        font.setPixelSize(12);
        edit->setFont(font);
        edit->setTextColor(Qt::black);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        if (!widgets::StreamRtfIntoSelection(*edit, stream))
            return;
        const std::string lines = Cp1252::fromQString(edit->toPlainText());
        // toPlainText ends lines with "\n" alone, while the dialog's texts use "\r\n".
        text = core::ReplaceAll(core::ReplaceAll(lines, "\n", "\r\n"), kPageMark, {});
    } catch (const std::exception &e) {
        qCWarning(lcOffice) << "send dialog: document text not read:" << platform::exceptionText(e);
        text.clear();
    }
}

// ---- the hint on "Weiter" ----------------------------------------------------------------

void TSendDlg::ShowBalloonHint(QWidget *control,
                               int icon,
                               const std::string &title,
                               const std::string &text,
                               std::int32_t backColor,
                               std::int32_t textColor)
{
    // One hint at a time: the last one goes when a new one comes.
    delete WeiterHint.data();
    // The hovered control owns the hint; WeiterHint just refers to it, for closing it on leaving
    // and for replacing it.
    auto *hint = new widgets::TI_MessageWindow(control);
    hint->setObjectName(QStringLiteral("BalloonHint"));
    hint->SetShape(2);
    hint->SetKind(2);
    if (icon == 1)
        hint->SetGlyph(informationGlyph(control->devicePixelRatioF()));
    else
        hint->SetShowGlyph(false);
    hint->SetColor(backColor);
    // The designed navy text on the designed blue cannot be read: a text too close to its
    // background turns light (or dark) in its own hue.
    const QColor back = platform::toQColor(backColor);
    QColor ink = platform::toQColor(textColor);
    // The blue and navy used for "Weiter" reach a contrast of about 1.9, so the text is changed.
    // 0.18 is close to the luminance at which black and white stand out equally well. The blue has
    // 0.07 and lies below it, so the text gets the lightness 235 and keeps its hue.
    if (contrastRatio(ink, back) < kReadableContrast)
        ink = QColor::fromHsl(
            ink.hslHue(), ink.hslSaturation(), relativeLuminance(back) < 0.18 ? 235 : 40);
    hint->Font().setColor(platform::fromQColor(ink));
    // The title in bold above the text, both shown as they stand.
    hint->SetText("/b/{" + title + "/}/b0/#/{" + text + "/}");
    hint->SetAlignment(0);
    hint->SetPlacement(0);
    // The middle of the control's lower edge in screen coordinates, as the hint is placed on the
    // screen and not inside the control.
    const QPoint corner = control->mapToGlobal(QPoint(control->width() / 2, control->height()));
    hint->SetPopupRect(corner.x(), corner.y(), hint->width(), hint->height());
    hint->Popup();
    WeiterHint = hint;
}

// Lists the characters that Cp1252 lacks, each once and in the order of their first appearance.
// The search ends as soon as the limit is reached, so a long foreign text costs little.
std::vector<char32_t> ForeignCharacters(const QString &text, std::size_t limit)
{
    std::vector<char32_t> found;
    for (qsizetype i = 0; i < text.size() && found.size() < limit; ++i) {
        char32_t c = text.at(i).unicode();
        // A character above U+FFFF takes two units and is counted as one; U+1F600 gives a single
        // entry. Half a pair standing alone is judged by its own value.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()
            && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (Cp1252::fromUnicode(c) < 0 && std::find(found.begin(), found.end(), c) == found.end())
            found.push_back(c);
    }
    return found;
}

bool TSendDlg::confirmForeignText()
{
    // More than this many are named as "...": the box stays readable.
    constexpr std::size_t kNamed = 10;
    // Asks for one more than can be named. An eleventh character is enough to know that "..." is
    // needed.
    const std::vector<char32_t> inSubject = ForeignCharacters(edsubject->text(), kNamed + 1);
    // The body goes with the job only when it changed.
    const std::vector<char32_t> inBody = BodyChanged
                                             ? ForeignCharacters(subbody->toPlainText(), kNamed + 1)
                                             : std::vector<char32_t>();
    if (inSubject.empty() && inBody.empty())
        return true;
    // The subject's characters come first, and those of the body are added where they are new.
    std::vector<char32_t> all = inSubject;
    for (char32_t c : inBody)
        if (std::find(all.begin(), all.end(), c) == all.end())
            all.push_back(c);
    // Each character appears with a decimal entity and a hexadecimal number of at least four
    // digits. Code 1046, for example, is shown as its letter and as U+0416.
    std::string names;
    for (std::size_t i = 0; i < std::min(all.size(), kNamed); ++i) {
        // The box shows HTML: the character itself as an entity, and its number.
        const QString code
            = QStringLiteral("%1").arg(static_cast<uint>(all[i]), 4, 16, QLatin1Char('0'));
        names += (i > 0 ? ", " : "") + std::string("<b>&#") + std::to_string(all[i]) + ";</b> (U+"
                 + Cp1252::fromQString(code.toUpper()) + ")";
    }
    if (all.size() > kNamed)
        names += ", ...";
    // At least one of the two lists has entries here, so these three cases cover everything.
    const std::string where = inBody.empty()      ? "Der Betreff enth\xE4lt"
                              : inSubject.empty() ? "Der Text enth\xE4lt"
                                                  : "Betreff und Text enthalten";
    if (widgets::ShowQuestionBox(where + " Zeichen, die nicht gesendet werden k\xF6nnen:<br>"
                                 + names + "<br><br>Mit \"?\" an ihrer Stelle senden?"))
        return true;
    // After a refusal the focus goes to the field to correct, to the subject first when both are
    // affected.
    if (inSubject.empty())
        subbody->setFocus();
    else
        edsubject->setFocus();
    return false;
}

} // namespace office
