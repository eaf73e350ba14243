/*
 * Builds the send dialog, keeps its state while it is open and decides whether it may close as a
 * send. The caller constructs it, fills fields and hooks such as DatabaseFolder, MapiMode and
 * OnApplyDestination, then calls Execute; these must be set before the first show, because
 * firstShow reads them once. Keys come through eventFilter into previewKey, where Enter runs
 * CheckDestination and closes through done, which calls closeQuery. Text in std::string is
 * Windows-1252 and is converted at the edge to the widgets. sctxtClick, firstShow and closeQuery
 * share BodyChanged, InitialBody and PdfBodyText, which together track whose text stands in the
 * body.
 */
#include "sending/SendDlg.h"

#include "core/FileLinks.h"
#include "core/FormPlacement.h"
#include "core/PermissionList.h"
#include "core/TextUtils.h"
#include "core/UserMode.h"
#include "editor/documents/PDFHistory.h"
#include "platform/Logging.h"
#include "platform/paint/Canvas.h"
#include "platform/text/Cp1252.h"
#include "sending/AccountStore.h"
#include "sending/EmailParser.h"
#include "sending/Logging.h"
#include "sending/SendProviders.h"
#include "sending/SuggestListBoxEx.h"
#include "ui/CheckBox.h"
#include "ui/Dimming.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/MessageBox.h"
#include "ui/ModalResult.h"
#include "ui/Monitors.h"
#include "ui/RichEditWithLinks.h"
#include "ui/SizeGrip.h"
#include "ui/SplitterX.h"
#include "ui/SuggestListBox.h"
#include "ui/menus/TextPopupMenu.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPolygonF>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace office {

namespace {

using platform::Cp1252;

// Serves as the starting size and as the minimum, and again as the floor once the saved placement
// has been restored.
constexpr int kDesignWidth = 750;
constexpr int kDesignHeight = 500;

// The umlauts are single Windows-1252 bytes. A hex escape swallows every hex digit after it, so a
// new text with a letter from a to f behind an umlaut has to split the literal there.
const char *const kRightsMessage
    = "Sie haben <b>keine Rechte</b> f\xFCr das Versenden von Emails.<br>Evt. wurde noch gar "
      "kein Account angelegt, oder f\xFCr Sie wurde kein Accounts aktiviert.";
const char *const kInvalidAddressMessage
    = "Mindestent ein Feld enth\xE4lt <b>keine g\xFCltige</b> Emailadresse.";
const char *const kMapiCue = " Bei MAPI nicht unterst\xFCtzt";

// The arrow of the Bcc toggle and the tick of the account list, drawn so they follow the
// device pixel ratio.
QIcon checkIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 128, 0), 2));
    p.drawPolyline(QPolygonF({{3, 8}, {6, 12}, {13, 4}}));
    return QIcon(pixmap);
}

void setBold(QWidget *widget, bool bold)
{
    QFont font = widget->font();
    font.setBold(bold);
    widget->setFont(font);
}

} // namespace

void SetLookTextColor(QWidget *widget, const QColor &wanted)
{
    // The dark designed colours would vanish on a dark field: there they turn light.
    QColor color = wanted;
    // Mirrors the lightness and keeps hue and saturation: navy (0, 0, 128) has lightness 64 and
    // becomes 191, black goes from 0 to 255. The grey of the MAPI look has lightness 128 and so is
    // never mirrored. The test reads the field's base colour, not its text colour, so a repeated
    // call gives the same result.
    if (widget->palette().color(QPalette::Base).lightness() < 128 && color.lightness() < 128)
        color = QColor::fromHsl(color.hslHue(), color.hslSaturation(), 255 - color.lightness());
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    // The cue text follows in a paler shade, so it stays readable on either field.
    QColor cue = color;
    cue.setAlpha(150);
    palette.setColor(QPalette::PlaceholderText, cue);
    widget->setPalette(palette);
}

// The function-local static is created at the first call and lives as long as the process. Callers
// get a reference, so they can also write through it.
std::string &CurrentSubject()
{
    static std::string subject;
    return subject;
}

// ---- TSendListBox -------------------------------------------------------------------

TSendListBox::TSendListBox(QWidget *parent)
    : QListWidget(parent)
{}

void TSendListBox::wheelEvent(QWheelEvent *event)
{
    // A high-resolution wheel sends parts of a notch: only whole notches move.
    m_wheelRest += event->angleDelta().y();
    // 120 units are one notch. Three events of 50 add up to 150, send one key and leave 30 for the
    // next event; the rest keeps its sign, so turning back first uses it up.
    while (std::abs(m_wheelRest) >= 120) {
        const bool away = m_wheelRest > 0;
        m_wheelRest += away ? -120 : 120;
        QKeyEvent key(QEvent::KeyPress, away ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
        // sendEvent delivers before it returns and takes no ownership, which is why the key event
        // may live on the stack.
        QApplication::sendEvent(this, &key);
    }
    // The base class is not called and the event ends here, so the wheel scrolls neither this list
    // nor a parent in addition to the key.
    event->accept();
}

// ---- creation -------------------------------------------------------------------------

TSendDlg::TSendDlg(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("TSendDlg"));
    setWindowTitle(Cp1252::toQString("Faxnummer/Emailadresse ausw\xE4hlen:"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    QFont formFont(QString::fromLatin1(platform::DefaultFontName));
    formFont.setPointSize(9);
    setFont(formFont);
    resize(kDesignWidth, kDesignHeight);
    setMinimumSize(kDesignWidth, kDesignHeight);

    // Has to come before all the steps below: they use the component pointers without a null
    // check.
    createComponents();

    // Step 1: the grip on the bottom panel's corner.
    new widgets::TSizeGripXP(Pbottom2);

    // Step 2: fonts and colours of the address edits.
    for (QWidget *w : {static_cast<QWidget *>(FlatEdit_faxnumber_),
                       static_cast<QWidget *>(DCBCC),
                       static_cast<QWidget *>(DCCC),
                       static_cast<QWidget *>(DCAC),
                       static_cast<QWidget *>(edsubject)})
        setBold(w, true);
    SetLookTextColor(DCBCC, QColor(0x00, 0x80, 0x80));
    SetLookTextColor(DCCC, QColor(0x00, 0x00, 0x80));
    SetLookTextColor(DCAC, Qt::black);

    // Step 3: menus and suggestion lists.
    SubjectPopupMenu = new widgets::TTextoxPopupMenu(this);
    widgets::AttachTextPopupMenu(edsubject, SubjectPopupMenu);
    FaxSuggest = new TSuggestListBoxEx(this);
    FaxSuggest->AttachTo(FlatEdit_faxnumber_);
    CcSuggest = new TSuggestListBoxEx(this);
    CcSuggest->AttachTo(DCCC);
    BccSuggest = new TSuggestListBoxEx(this);
    BccSuggest->AttachTo(DCBCC);
    MailTexts = std::make_unique<TMailTextConnectPath>();

    // Step 4: form setup, saved sizes and placement.
    widgets::SetupForm(this, true);
    QFont bodyFont = subbody->font();
    bodyFont.setPointSize(
        core::UserModeReadInteger("TSendTargetChanger.BodyEditor.FontSize", 9, {}, true));
    subbody->setFont(bodyFont);
    core::RestoreFormPlacement(this, {}, "TSendTargetChanger", core::smCentered, 0);
    // Whatever size the placement left, the form does not go below the designed one: 600 by 700
    // becomes 750 by 700.
    resize(std::max(width(), kDesignWidth), std::max(height(), kDesignHeight));
    // The splitters take these once the form has its size, at the first show.
    m_storedListHeight = core::UserModeReadInteger("TSendTargetChanger.LBAttach0091", 0);
    m_storedLeftWidth = core::UserModeReadInteger("TSendTargetChanger.PL", 250);

    // Step 5: the default texts and the body state.
    DefinitionCount = 0;
    PdfBodyText = BuiltInPdfBodyText();
    SuppressBodyChange = true;
    BodyChanged = false;

    // Step 6: the fax look until a mail destination is chosen.
    Pmailtype->setEnabled(false);

    // Step 7: Bcc hidden, painters, flat frames, account glyph.
    ArrangeBccRows(false);
    // The dialog owns the painters and the edits get only a plain pointer, so the destructor has
    // to take each painter off its edit before freeing it.
    FaxPainter = std::make_unique<TAddressEditPainter>(Ptop, FlatEdit_faxnumber_);
    FlatEdit_faxnumber_->setPainter(FaxPainter.get());
    CcPainter = std::make_unique<TAddressEditPainter>(Ptop, DCCC);
    DCCC->setPainter(CcPainter.get());
    BccPainter = std::make_unique<TAddressEditPainter>(Ptop, DCBCC);
    DCBCC->setPainter(BccPainter.get());
    for (TDCChoiceEdit *edit : {FlatEdit_faxnumber_, DCBCC, DCCC}) {
        // Takes back the bold that step 2 gave these three edits; the account box and the subject
        // are not touched here.
        setBold(edit, false);
        edit->setAddressField();
    }

    // Screen readers name the fields by their labels, not by their cue texts.
    for (auto [label, field] : {std::pair<QLabel *, QWidget *>{LabelFax, FlatEdit_faxnumber_},
                                {LabelCc, DCCC},
                                {LabelBcc, DCBCC},
                                {LabelAccount, DCAC},
                                {Label4, edsubject},
                                {Label3, subbody}}) {
        label->setBuddy(field);
        // text() returns a copy, so the colon goes only from the accessible name and stays on the
        // visible label.
        field->setAccessibleName(label->text().remove(QLatin1Char(':')));
    }

    setupDestinations();
    setupTexts();
    // Installed after every other filter, so the form sees a key before the control's own
    // helpers (the suggestion lists) do; the form's own keys come through the same filter.
    installEventFilter(this);
    // Qt asks the filter installed last first. A filter added to a control after this point would
    // see its keys before the form does.
    widgets::InstallKeyPreview(this);
    widgets::FixModalWndParent(this);
}

// The order matters because Qt deletes the child widgets only after this body has run and the
// dialog's own members are gone. Painters are taken off and freed while their edits live, and the
// event filters and connections are cut last, since a late handler would touch destroyed members.
TSendDlg::~TSendDlg()
{
    releaseTexts();
    // The painters restore their edits' colours while the edits still exist.
    if (FlatEdit_faxnumber_)
        FlatEdit_faxnumber_->setPainter(nullptr);
    if (DCCC)
        DCCC->setPainter(nullptr);
    if (DCBCC)
        DCBCC->setPainter(nullptr);
    FaxPainter.reset();
    CcPainter.reset();
    BccPainter.reset();
    // The children outlive this part of the dialog: their last events and signals (the list
    // emptied, focus and hide events) must not reach the dialog's handlers any more.
    removeEventFilter(this);
    for (QObject *child : findChildren<QObject *>()) {
        child->removeEventFilter(this);
        // Cuts every connection from the child to the dialog, including lambdas connected with the
        // dialog as their context object.
        disconnect(child, nullptr, this, nullptr);
    }
    if (LBAttach0091)
        disconnect(LBAttach0091->model(), nullptr, this, nullptr);
}

// ---- operations ----------------------------------------------------------------------

int TSendDlg::Execute()
{
    return widgets::ShowModalDimmed(this, 0);
}

void TSendDlg::SetSubject(const std::string &text)
{
    edsubject->setText(Cp1252::toQString(text));
    // Read back from the edit instead of copied from `text`, so the shared subject is what the
    // edit really holds after the conversion.
    CurrentSubject() = Cp1252::fromQString(edsubject->text());
}

// 1 ticks MNU_PLOW, 2 ticks MNU_PHIGH and any other value MNU_PNORMAL, while Priority keeps the
// number as given. The button takes its caption from the ticked item, so both always agree.
void TSendDlg::SetPriority(int value)
{
    Priority = value;
    widgets::TMenuItem *checked = value == 1 ? MNU_PLOW : value == 2 ? MNU_PHIGH : MNU_PNORMAL;
    for (widgets::TMenuItem *item : {MNU_PNORMAL, MNU_PLOW, MNU_PHIGH})
        item->setChecked(item == checked);
    FPRIO->setCaption(checked->Caption());
}

// The reverse of the mapping in SetPriority, which it calls so that ticks and button caption
// follow the choice.
void TSendDlg::priorityChosen(widgets::TMenuItem *item)
{
    SetPriority(item == MNU_PLOW ? 1 : item == MNU_PHIGH ? 2 : 0);
}

void TSendDlg::ShowPriorityMenu()
{
    const QPoint corner = FPRIO->mapToGlobal(QPoint(0, FPRIO->height()));
    oxPopupMenuPRIO->Popup(corner.x(), corner.y());
}

void TSendDlg::ShowTextMenu()
{
    // Runs before the popup, so the hook can rebuild the items for the present state of the
    // dialog.
    if (OnTextMenuPopup)
        OnTextMenuPopup(*this);
    const QPoint corner = FPop->mapToGlobal(QPoint(0, FPop->height()));
    PopupMenu_sendbodyHis->Popup(corner.x(), corner.y());
}

// The edit separates lines with a bare LF, and each one is widened to CR LF: "a", LF, "b" comes
// back as four bytes. Characters without a Windows-1252 byte are already replaced by the
// conversion, which is why the checks on foreign characters read the widget's own text.
std::string TSendDlg::BodyText() const
{
    std::string text = Cp1252::fromQString(subbody->toPlainText());
    std::string result;
    result.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            result += "\r\n";
        else
            result += c;
    }
    return result;
}

// The counterpart of BodyText: only a CR directly before an LF is dropped, a lone CR is passed on.
// Text with CR LF breaks therefore survives the round trip, on which the comparison in sctxtClick
// depends.
void TSendDlg::SetBodyText(const std::string &text)
{
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        plain += text[i];
    }
    subbody->setPlainText(Cp1252::toQString(plain));
}

void TSendDlg::GetBodyWithSalutation(std::string &text) const
{
    // The placeholder is matched as the suite matches it: ASCII letters in any case.
    text = PdfBodyText;
    // The salutation always ends in exactly one space, however it was stored. An empty salutation
    // turns the placeholder into a single space.
    core::ReplaceAllText(text, "[BRIEFANREDE]", core::Trim(Salutation) + " ");
}

void TSendDlg::ChooseFormat(const std::string &preferred, const std::string &allowed)
{
    const std::string format = Cp1252::lower(preferred);
    sctxtClick(format == "pdf" ? scpdf : format == "txt" ? sctxt : schtml);
    const std::string formats = Cp1252::lower(allowed);
    // A plain substring search, so the separator between the names does not matter: "TXT;PDF"
    // enables both boxes. The HTML box is not disabled here, as it is the fallback for unknown
    // formats.
    sctxt->setEnabled(formats.find("txt") != std::string::npos);
    scpdf->setEnabled(formats.find("pdf") != std::string::npos);
}

// Makes the three boxes act as one choice and swaps the body text with it. PDF puts its default
// text into an unchanged body; going back to HTML or text takes that default out again and
// restores InitialBody, but leaves a body the user has edited.
void TSendDlg::sctxtClick(widgets::TsCheckBox *box)
{
    SuppressBodyChange = false;
    for (widgets::TsCheckBox *each : {sctxt, schtml, scpdf})
        each->setChecked(each == box);
    std::string withSalutation;
    GetBodyWithSalutation(withSalutation);
    if (scpdf->Checked() && !BodyChanged) {
        SetBodyText(withSalutation);
        // Marks the body as no longer the initial one, which is the condition for the way back in
        // the loop below.
        BodyChanged = true;
    }
    for (widgets::TsCheckBox *each : {schtml, sctxt}) {
        if (!each->Checked() || !BodyChanged)
            continue;
        // Only an exact match counts as the untouched PDF default. The text is built anew at each
        // click, so if the salutation changed in between, the body no longer matches and stays.
        if (BodyText() == withSalutation)
            subbody->clear();
        if (subbody->document()->isEmpty()) {
            SetBodyText(InitialBody);
            BodyChanged = false;
        }
    }
    SuppressBodyChange = false;
}

// mrNone keeps the dialog open, any other result closes it. The checks run from the one that
// settles everything, the provider, through the mail addresses to the job's field sizes and the
// foreign characters. A destination without "@" counts as a fax number and skips only the address
// part.
int TSendDlg::CheckDestination()
{
    const std::string destination = Cp1252::fromQString(FlatEdit_faxnumber_->text());
    if (IsSendProvider(destination))
        return widgets::mrOk; // the provider takes the document; no job is written
    if (destination.find('@') != std::string::npos) {
        if (!MapiMode && DCAC->count() == 0) {
            widgets::ShowInfoBox(kRightsMessage);
            // Cancels instead of staying open, because nothing in this dialog could supply the
            // missing account. MAPI mode needs none and goes on.
            return widgets::mrCancel;
        }
        if (!checkAddressFields())
            return widgets::mrNone;
    }
    if (OnCheckJobFields) {
        if (const std::string overflow = OnCheckJobFields(*this); !overflow.empty()) {
            widgets::ShowInfoBox(overflow);
            FlatEdit_faxnumber_->setFocus();
            return widgets::mrNone;
        }
    }
    return confirmForeignText() ? widgets::mrOk : widgets::mrNone;
}

bool TSendDlg::checkAddressFields()
{
    // A field the user cannot edit is not held against the send.
    const std::vector<TDCChoiceEdit *> edits = {FlatEdit_faxnumber_, DCCC, DCBCC};
    // Gets one element per edit, an empty one for a disabled edit, so that an index found here
    // also fits `edits`. With DCCC disabled, a bad address in DCBCC still gives 2. A foreign
    // character in any field is reported before the parser is asked at all.
    std::vector<std::string> fields;
    int invalid = -1;
    for (TDCChoiceEdit *edit : edits) {
        const QString text = edit->isEnabled() ? edit->text() : QString();
        // A character without a Windows-1252 byte would reach the job as "?".
        if (invalid < 0 && !ForeignCharacters(text, 1).empty())
            invalid = static_cast<int>(fields.size());
        fields.push_back(Cp1252::fromQString(text));
    }
    if (invalid < 0)
        invalid = TEmailLineParser().FindInvalidAddress(fields);
    if (invalid < 0)
        return true;
    widgets::ShowInfoBox(kInvalidAddressMessage);
    TDCChoiceEdit *edit = edits[static_cast<std::size_t>(invalid)];
    edit->setFocus();
    edit->selectAll();
    return false;
}

void TSendDlg::ArrangeBccRows(bool visible)
{
    BccVisible = visible;
    LabelBcc->setVisible(visible);
    DCBCC->setVisible(visible);
    layoutTop();
}

bool TSendDlg::SuggestPopupShown() const
{
    for (widgets::TSuggestListBox *box : {FaxSuggest, CcSuggest, BccSuggest})
        if (box && box->IsPopupActive())
            return true;
    return false;
}

// ---- showing and closing --------------------------------------------------------------

void TSendDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event at every showing, so the flag keeps a second Execute from loading
    // accounts and texts again and overwriting the user's input.
    if (!m_shownOnce) {
        m_shownOnce = true;
        if (QLayout *l = layout())
            l->activate();
        const int left = std::clamp(m_storedLeftWidth, PL->minimumWidth(), PL->maximumWidth());
        const QList<int> across = SplitterX1->sizes();
        // The sum of both panes stays the same: 200 and 550 with a stored width of 250 become 250
        // and 500. This needs real sizes, hence the layout is activated first.
        SplitterX1->setSizes({left, std::max(0, across.value(0) + across.value(1) - left)});
        if (m_storedListHeight > 0) {
            const QList<int> down = SplitterAttach->sizes();
            const int total = down.value(0) + down.value(1);
            // The inner maximum keeps the upper bound from falling below 58, as std::clamp
            // requires. At a form height of 500 the list may take 58 to 400.
            const int list = std::clamp(m_storedListHeight, 58, std::max(58, height() - 100));
            SplitterAttach->setSizes({list, std::max(0, total - list)});
        }
        firstShow();
    }
}

void TSendDlg::firstShow()
{
    BodyHistory.clear();
    MailTexts->LoadText(BodyHistory, SmallBodyFile);
    // The cut comes before the blank lines are removed, so blank ones count towards the 20.
    if (BodyHistory.size() > 20)
        BodyHistory.resize(20);
    std::erase_if(BodyHistory, [](const std::string &line) { return core::Trim(line).empty(); });

    std::vector<std::string> pdfDefault;
    MailTexts->LoadText(pdfDefault, SmallBodyPdfDefaultFile);
    if (!pdfDefault.empty()) {
        PdfBodyText.clear();
        // Every line, the last one included, gets CR LF, the same form BodyText returns and
        // sctxtClick compares with. An empty or missing default keeps the built-in text.
        for (const std::string &line : pdfDefault)
            PdfBodyText += line + "\r\n";
    }

    // Takes the body as the caller filled it, before the destination hook below can change it.
    // sctxtClick restores this text and closeQuery compares with it.
    InitialBody = BodyText();

    TAccountsEx &store = AccountStore();
    AccountItems.clear();
    try {
        // Without a database folder there is no account folder: an account folder below the
        // working directory would be a stray one.
        if (!DatabaseFolder.empty()) {
            store.LoadAccounts(DatabaseFolder);
            store.GetUserAccounts(core::Identity().UserName, AccountItems, true);
        }
    } catch (const std::exception &e) {
        // Without accounts mail sending is refused on "Weiter"; faxes still go.
        qCWarning(lcOffice) << "send dialog: accounts of" << Cp1252::toQString(DatabaseFolder)
                            << "not loaded:" << platform::exceptionText(e);
        // Loading may fail after some entries were added. Clearing them keeps AccountItems and
        // DCAC in step, as both are addressed by the same index.
        AccountItems.clear();
    }
    DCAC->clear();
    const QIcon tick = checkIcon();
    for (const TAccountEntry &entry : AccountItems)
        DCAC->addItem(tick, Cp1252::toQString(entry.Text));

    if (FlatListBox_FaxNedit->count() == 0) {
        setWindowTitle(QStringLiteral("Eingabe:"));
    } else {
        FlatListBox_FaxNedit->setCurrentRow(0);
        if (OnApplyDestination)
            OnApplyDestination(*this, 0);
    }
    FlatEdit_faxnumber_->setFocus();

    // Comes after the first entry was applied, so the hook sees the final destination text; it
    // also runs when there is no entry.
    if (OnDestinationChange)
        OnDestinationChange(*this);
    SuppressBodyChange = false;

    std::vector<std::string> links;
    core::ExtractFileLinks(InternalLinks, links, {});
    if (!links.empty()) {
        BlinkInt->show();
        BlinkTimer->start();
    }

    if (OnLoadFurtherRecipients)
        OnLoadFurtherRecipients(*this);

    // Comes after the hooks, so its cue texts and grey colours replace what they may have set.
    if (MapiMode) {
        DCBCC->setPlaceholderText(Cp1252::toQString(kMapiCue));
        DCCC->setPlaceholderText(Cp1252::toQString(kMapiCue));
        for (QWidget *w : {static_cast<QWidget *>(DCCC),
                           static_cast<QWidget *>(DCBCC),
                           static_cast<QWidget *>(DCAC)})
            SetLookTextColor(w, QColor(0x80, 0x80, 0x80));
        FBCCHIDESHOW->setGlyph(QImage());
    }
    core::ForceForegroundWindow(this);
}

// Runs at every close, sent or cancelled. BodyChanged is reset when the body holds nothing of the
// user's own: blank under PDF, blank or still equal to InitialBody under HTML. The list height and
// the left width are read again by the next dialog's constructor under the same names.
void TSendDlg::closeQuery()
{
    const std::string body = core::Trim(BodyText());
    if (scpdf->Checked() && body.empty())
        BodyChanged = false;
    else if (schtml->Checked() && (BodyText() == InitialBody || body.empty()))
        BodyChanged = false;
    core::UserModeWriteInteger("TSendTargetChanger.Width", width());
    core::UserModeWriteInteger("TSendTargetChanger.Height", height());
    core::UserModeWriteInteger("TSendTargetChanger.LBAttach0091", LBAttach0091->height());
    core::UserModeWriteInteger("TSendTargetChanger.PL", PL->width());
    ClosePDFHistory();
}

void TSendDlg::done(int result)
{
    // A second call from within closeQuery or the base's done returns at once, so the sizes are
    // stored and the result set only once. The flag is cleared afterwards because the dialog may
    // be shown again.
    if (m_closing)
        return;
    m_closing = true;
    closeQuery();
    QDialog::done(result);
    m_closing = false;
}

// The base class would end with 0, which means "stay open" here. The window's close button also
// arrives at this method, so it counts as a cancel like Escape.
void TSendDlg::reject()
{
    done(widgets::mrCancel);
}

// ---- keyboard ---------------------------------------------------------------------------

bool TSendDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (attachmentEvent(watched, event))
        return true;
    if (textEvent(watched, event))
        return true;
    // The children of these panels are placed by hand, so each panel's own resize triggers it. The
    // event is not consumed and still reaches the panel.
    if (event->type() == QEvent::Resize) {
        if (watched == Ptop)
            layoutTop();
        else if (watched == Pmailtype)
            layoutMailPanel();
        else if (watched == Pbottom)
            layoutBottom();
    }
    if (event->type() == QEvent::KeyPress && isVisible()) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // The window test leaves out widgets that belong to another top-level window, such as an
        // open popup, whose keys are not the form's.
        if (widget && widget->window() == this && previewKey(static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// True means the key is used up and the focused control never sees it; false lets it travel on.
bool TSendDlg::previewKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // An open suggestion popup takes the key and closes only itself.
        if (SuggestPopupShown())
            return false;
        done(widgets::mrCancel);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In the body Enter starts a new line, and in an open suggestion list it belongs to the
        // list.
        if (SuggestPopupShown() || subbody->hasFocus())
            return false;
        // When a check fails the dialog stays open, yet the key is still used up.
        if (const int result = CheckDestination(); result != widgets::mrNone)
            done(result);
        return true;
    case Qt::Key_F2:
        FlatEdit_faxnumber_->setFocus();
        return true;
    case Qt::Key_F3:
        ShowTextMenu();
        return true;
    case Qt::Key_F5:
        // The key is used up even when the box is disabled, so it has no other effect in the
        // focused control.
        if (SC_ReadReceiptTo->isEnabled())
            SC_ReadReceiptTo->setChecked(!SC_ReadReceiptTo->Checked());
        return true;
    case Qt::Key_F6:
        if (FPRIO->isEnabled())
            ShowPriorityMenu();
        return true;
    default:
        break;
    }
    // The comparison below is exact, so Shift in addition to Ctrl+Alt does not match. Only the
    // keypad flag is ignored.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == (Qt::ControlModifier | Qt::AltModifier)
        && (event->key() == Qt::Key_K || event->key() == Qt::Key_F)) {
        widgets::TMenuItem *item = event->key() == Qt::Key_K ? UpperTextItem : UpperLowerTextItem;
        if (!item->Enabled() || !item->Visible())
            return false;
        item->Click();
        return true;
    }
    return false;
}

// ---- resizing ------------------------------------------------------------------------

void TSendDlg::arrangeOnResize()
{
    // Null until createComponents has run; a resize before that has nothing to arrange.
    if (!LBAttach0091)
        return;
    const int limit = height() - 100;
    if (LBAttach0091->height() > limit) {
        const QList<int> sizes = SplitterAttach->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        // Shrinks the list and gives the difference to the other pane: at a form height of 500,
        // panes of 450 and 30 become 400 and 80. A list within the limit is left alone, so the
        // user's splitter position holds.
        SplitterAttach->setSizes({limit, std::max(0, total - limit)});
    }
    FlatListBox_FaxNedit->viewport()->update();
}

void TSendDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The panels get their sizes from the layouts first; the children follow them.
    if (QLayout *l = layout())
        l->activate();
    arrangeOnResize();
}

} // namespace office
