#pragma once

#include "sending/Accounts.h"
#include "sending/AddressEdit.h"
#include "sending/AddressProviders.h"
#include "sending/Attachments.h"
#include "sending/EmailParser.h"
#include "sending/MailTextConnectPath.h"

#include <QDialog>
#include <QListWidget>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QTimer;
class QKeyEvent;
class QMimeData;
class QWheelEvent;

namespace platform {
class Stream;
namespace spell {
class SpellChecker;
}
} // namespace platform

namespace widgets {
class TI_MessageWindow;
class TFlatButton;
class TRichEditWithLinks;
class TSizeGrip;
class TSplitterX;
class TSuggestListBox;
class TTextoxPopupMenu;
class ToxPopupMenu;
class TMenuItem;
class TsCheckBox;
} // namespace widgets

namespace office {

class TSendPopupMenu;

// The list boxes of the send dialog: each notch of the mouse wheel is one Up or Down key, so
// the wheel walks the entries like the keyboard does (and runs the same handlers).
class TSendListBox final : public QListWidget
{
    Q_OBJECT

public:
    explicit TSendListBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    int m_wheelRest = 0;
};

// The characters of `text` that Windows-1252 has no byte for, each once in the order they
// come, at most `limit` of them.
std::vector<char32_t> ForeignCharacters(const QString &text, std::size_t limit);

// The default body of a PDF mail as the program brings it.
const std::string &BuiltInPdfBodyText();

// The subject last set in a send dialog of this process.
std::string &CurrentSubject();

// Sets a control's text colour as a look designs it; a dark colour on a dark field turns light,
// and the cue text follows in a paler shade, so both stay readable under a dark palette.
void SetLookTextColor(QWidget *widget, const QColor &wanted);

// The dialog in which the user confirms or changes where a mail or fax goes: destination,
// Cc, Bcc, account, mail format, subject, short body, attachments, read receipt and priority.
// It writes nothing itself; the caller fills it, shows it and reads the result.
class TSendDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TSendDlg(QWidget *owner = nullptr);
    ~TSendDlg() override;

    // Shows the dialog modally over the dimmed main form; the modal result.
    int Execute();

    void SetSalutation(const std::string &text) { Salutation = text; }
    void SetSubject(const std::string &text);
    int GetPriority() const { return Priority; }
    void SetPriority(int value);
    // The caller's format choice: "html", "pdf" or "txt" checks its box (any other value
    // HTML); Text and PDF are enabled only when `allowed` names them.
    void ChooseFormat(const std::string &preferred, const std::string &allowed);
    // Box is one of sctxt, schtml, scpdf.
    void sctxtClick(widgets::TsCheckBox *box);
    // 1 to send, 2 to cancel, 0 to stay open.
    int CheckDestination();
    // The caller's check of what its job can store of the fields: a message that names what
    // does not fit keeps the dialog open; empty when everything fits. Unset: no check.
    std::function<std::string(TSendDlg &)> OnCheckJobFields;
    void GetBodyWithSalutation(std::string &text) const;

    // The body with CR LF line breaks.
    std::string BodyText() const;
    void SetBodyText(const std::string &text);

    // ---- components ----
    QFrame *PL = nullptr;
    QLabel *fpnoattachemts1 = nullptr;
    TSendListBox *LBAttach0091 = nullptr;
    widgets::TSplitterX *SplitterAttach = nullptr;
    TSendListBox *FlatListBox_FaxNedit = nullptr;
    widgets::TSplitterX *SplitterX1 = nullptr;
    QFrame *FlatPanelR_ = nullptr;

    QFrame *Ptop = nullptr;
    QLabel *LabelFax = nullptr;
    TDCChoiceEdit *FlatEdit_faxnumber_ = nullptr;
    QComboBox *secondsenderlst = nullptr;
    widgets::TFlatButton *FBCCHIDESHOW = nullptr;
    QLabel *LabelCc = nullptr;
    TDCChoiceEdit *DCCC = nullptr;
    QLabel *LabelBcc = nullptr;
    TDCChoiceEdit *DCBCC = nullptr;
    QLabel *LabelAccount = nullptr;
    QComboBox *DCAC = nullptr;

    QFrame *Pmailtype = nullptr;
    widgets::TFlatButton *FlatButtonAttach = nullptr;
    QLabel *BlinkInt = nullptr;
    QTimer *BlinkTimer = nullptr;
    QLabel *Lbf = nullptr;
    widgets::TsCheckBox *sctxt = nullptr;
    widgets::TsCheckBox *schtml = nullptr;
    widgets::TsCheckBox *scpdf = nullptr;
    QLabel *Label4 = nullptr;
    TDCChoiceEdit *edsubject = nullptr;
    QLabel *Label3 = nullptr;
    widgets::TFlatButton *FPop = nullptr;
    widgets::TFlatButton *fsbrfan = nullptr;
    widgets::TRichEditWithLinks *subbody = nullptr;

    QFrame *Pbottom = nullptr;
    widgets::TsCheckBox *SC_ReadReceiptTo = nullptr;
    widgets::TFlatButton *FPRIO = nullptr;
    widgets::TFlatButton *FlatButtonbreak = nullptr;
    widgets::TFlatButton *FlatButton_change_faxnumber = nullptr;
    QFrame *Pbottom2 = nullptr;

    widgets::ToxPopupMenu *oxPopupMenu1 = nullptr;
    widgets::ToxPopupMenu *oxPopupMenuPRIO = nullptr;
    widgets::TMenuItem *MNU_PNORMAL = nullptr;
    widgets::TMenuItem *MNU_PLOW = nullptr;
    widgets::TMenuItem *MNU_PHIGH = nullptr;
    widgets::ToxPopupMenu *PopupMenu_sendbodyHis = nullptr;
    widgets::TMenuItem *UpperTextItem = nullptr;      // Ctrl+Alt+K
    widgets::TMenuItem *UpperLowerTextItem = nullptr; // Ctrl+Alt+F
    widgets::TTextoxPopupMenu *SubjectPopupMenu = nullptr;

    // ---- own fields ----
    std::int32_t Priority = 0;
    std::unique_ptr<TAddressEditPainter> FaxPainter;
    std::unique_ptr<TAddressEditPainter> CcPainter;
    std::unique_ptr<TAddressEditPainter> BccPainter;
    bool BccVisible = false;
    widgets::TSuggestListBox *FaxSuggest = nullptr;
    widgets::TSuggestListBox *CcSuggest = nullptr;
    widgets::TSuggestListBox *BccSuggest = nullptr;
    std::string PdfBodyText;
    std::string InitialBody;
    std::vector<std::string> BodyHistory;
    std::string Salutation;
    bool SuppressBodyChange = true;
    bool BodyChanged = false;
    std::int32_t JobId = 0; // the form's tag: the job's ID, 0 without a job
    TKX7Parameter KX7Data;
    bool MapiMode = false;
    std::string DatabaseFolder;
    std::string AddressExtraData;
    const std::vector<std::string> *Salutations = nullptr;
    std::string InternalLinks;
    std::int32_t DefinitionCount = 0;
    std::unique_ptr<TMailTextConnectPath> MailTexts;
    // The accounts offered in DCAC, in its order (the store owns the accounts).
    TAccountList AccountItems;
    // The attachment definitions of the destination entries: entry i owns item i, when there
    // is one.
    TAttachments Attachments;

    // ---- attachments ----
    widgets::TMenuItem *MNU_AttachPaste = nullptr;
    widgets::TMenuItem *MNU_AttachRemove = nullptr;
    widgets::TMenuItem *MNU_AttachCopy = nullptr;
    widgets::TMenuItem *MNU_PdfHistory = nullptr;
    widgets::TMenuItem *MNU_AttachWindow = nullptr;
    widgets::TMenuItem *MNU_OrderDocuments = nullptr;
    widgets::TMenuItem *MNU_AddressDocuments = nullptr;

    std::vector<std::string> AttachedFiles() const;
    void SetAttachedFiles(const std::vector<std::string> &files);
    // Opens the attachment picker over the dialog; closed with 1, its files replace the list
    // and its checked internal documents are added.
    void ShowAttachmentsForm();
    // The attachment button's border: red with files, light without.
    void UpdateAttachButton();
    // Removes the current entry and selects the one that takes its place (or the new last).
    void DeleteCurrentAttachment();
    void RemoveSelectedAttachments();
    void PasteAttachments();
    void CopySelectedAttachments() const;
    // Files may be dropped only while no picker is open and the mail panel is enabled.
    bool AcceptsFileDrops() const;
    // Adds each dropped file that is not listed yet; false when the drop is refused.
    bool DropFiles(const QMimeData *data);
    void ShowPdfHistory();

    // Where the destination side and the texts plug in: the destination change (also run
    // once at showing), the application of a destination list entry, the loading of the
    // further recipients and the building of the text menu. Unset hooks are skipped.
    std::function<void(TSendDlg &)> OnDestinationChange;
    std::function<void(TSendDlg &, int index)> OnApplyDestination;
    std::function<void(TSendDlg &)> OnLoadFurtherRecipients;
    std::function<void(TSendDlg &)> OnTextMenuPopup;

    // Shows or hides the Bcc row; the account row moves up in its place while it is hidden.
    void ArrangeBccRows(bool visible);

    // ---- destination side ----
    // Shared by the destination, Cc and Bcc edits.
    TSendPopupMenu *AddressPopupMenu = nullptr;
    // Applies the selected destination entry to the edits, account, texts and files.
    void ApplyEntry();
    // The list's text of entry `index`: prepared sends numbered and with their caption.
    void DecorateEntry(int index, std::string &text) const;
    void ShowBcc();
    void HideBcc();
    // Switches between the mail and the fax look as the destination edit's text says.
    void DestinationChanged();
    // Selects the previous (-1) or next (+1) entry and applies it.
    void MoveEntry(int step);
    // Edits the addresses of `edit` one per line in the large editing window.
    void EditAddressesInWindow(QLineEdit *edit);
    // Fills `secondsenderlst` from the stored further recipients plus "Bearbeiten..".
    void LoadFurtherRecipients();
    // An address replaces the destination; the last entry edits the stored list.
    void FurtherRecipientChosen(int index);
    // Text dropped on the subject replaces its selection; on an address edit its address is
    // appended unless the edit holds it already. The text stays unconverted, so the check on
    // "Weiter" sees what Windows-1252 cannot carry, as with typed text.
    void DropTextOn(QLineEdit *edit, const QString &text);
    // Pops up the text menu below FPop.
    void ShowTextMenu();
    void ShowPriorityMenu();
    // True while one of the three suggestion lists shows its popup.
    bool SuggestPopupShown() const;

    // ---- body and subject texts ----
    // The job document's upper and lower texts as RTF; the caller fills them for a job.
    bool HasUpperText = false;
    bool HasLowerText = false;
    std::string UpperTextRtf;
    std::string LowerTextRtf;
    // The salutation names of the address, popped up by "Briefanrede".
    widgets::ToxPopupMenu *SalutationMenu = nullptr;
    // The program's live spelling component found at creation, or none.
    platform::spell::SpellChecker *LiveSpell = nullptr;
    // The hint last shown on "Weiter".
    QPointer<widgets::TI_MessageWindow> WeiterHint;

    void BodyEnter();
    void BodyExit();
    void BodyLinkClicked(const std::string &link);
    // Removes the text menu's items after the designed ones and builds them for the state.
    void BuildTextMenu();
    // The click of the items the text menu builds at popup.
    void BodyMenuCommand(widgets::TMenuItem *item);
    void fsbrfanClick();
    void FillSalutationMenu();
    void InsertSalutationName(widgets::TMenuItem *item);
    // The upper text, or the upper and the lower text, replace the body's selection.
    void InsertDocumentTexts(bool withLower);
    // The plain text of an RTF stream, page marks removed; empty on any failure.
    void ConvertRtfToPlain(platform::Stream &stream, std::string &text);
    // A balloon with a title and an icon (1 information) pointing at the control.
    void ShowBalloonHint(QWidget *control,
                         int icon,
                         const std::string &title,
                         const std::string &text,
                         std::int32_t backColor,
                         std::int32_t textColor);
    // The process's live spelling component when the program runs as a program; none else.
    static platform::spell::SpellChecker *FindLiveSpell();

public slots:
    void done(int result) override;
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createComponents();
    // The address fields hold only addresses a job can carry; else the message, the field
    // focused and false.
    bool checkAddressFields();
    // Subject and body characters without a Windows-1252 byte are named and the user decides
    // whether they go as "?"; false for "Nein".
    bool confirmForeignText();
    void layoutTop();
    void layoutMailPanel();
    void layoutBottom();
    void arrangeOnResize();
    void firstShow();
    void closeQuery();
    bool previewKey(QKeyEvent *event);
    void priorityChosen(widgets::TMenuItem *item);
    void setupDestinations();
    void createAttachmentSide();
    bool attachmentEvent(QObject *watched, QEvent *event);
    void updateAttachmentMenu();
    void updateAttachmentHint();
    void addAttachments(const std::vector<std::string> &files);
    void setupTexts();
    void releaseTexts();
    bool textEvent(QObject *watched, QEvent *event);
    void pasteIntoBody(const std::string &text);
    void applyHistoryText(int index);
    void rememberBody();
    void takeBodyAsPdfDefault();
    // Text `index` of the history, or a new text for -1, in the large editing window.
    void editSmallBody(int index);
    void editSubjectTemplate();
    void checkBodySpelling();

    int m_storedListHeight = 0;
    int m_storedLeftWidth = 250;
    bool m_blinkRed = false;
    bool m_shownOnce = false;
    bool m_closing = false;
};

} // namespace office
