#include "sending/SendDlg.h"

#include "core/FileLinks.h"
#include "core/FormPlacement.h"
#include "core/PermissionList.h"
#include "core/UserMode.h"
#include "editor/PDFHistory.h"
#include "platform/Cp1252.h"
#include "platform/Logging.h"
#include "sending/AccountStore.h"
#include "sending/EmailParser.h"
#include "sending/Logging.h"
#include "sending/SendProviders.h"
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

constexpr int kDesignWidth = 750;
constexpr int kDesignHeight = 500;
constexpr int kTopRowHeight = 25;
constexpr int kEditLeft = 70;

const char *const kRightsMessage
    = "Sie haben <b>keine Rechte</b> f\xFCr das Versenden von Emails.<br>Evt. wurde noch gar "
      "kein Account angelegt, oder f\xFCr Sie wurde kein Accounts aktiviert.";
const char *const kInvalidAddressMessage
    = "Mindestent ein Feld enth\xE4lt <b>keine g\xFCltige</b> Emailadresse.";
const char *const kMapiCue = " Bei MAPI nicht unterst\xFCtzt";

QString q(const std::string &text)
{
    return Cp1252::toQString(text);
}

// Only ASCII letters: the placeholder is matched as the suite matches it.
std::string lowerAscii(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The arrow of the Bcc toggle and the tick of the account list, drawn so they follow the
// device pixel ratio.
QImage arrowGlyph()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0x40, 0x40));
    const QPointF arrow[] = {{4, 6}, {12, 6}, {8, 11}};
    p.drawPolygon(arrow, 3);
    return image;
}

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

void setTextColor(QWidget *widget, const QColor &wanted)
{
    // The dark designed colours would vanish on a dark field: there they turn light.
    QColor color = wanted;
    if (widget->palette().color(QPalette::Base).lightness() < 128 && color.lightness() < 128)
        color = QColor::fromHsl(color.hslHue(), color.hslSaturation(), 255 - color.lightness());
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    // The cue text follows in a paler shade, so it stays readable on either field.
    QColor cue = color;
    cue.setAlpha(150);
    palette.setColor(QPalette::PlaceholderText, cue);
    widget->setPalette(palette);
}

void setBold(QWidget *widget, bool bold)
{
    QFont font = widget->font();
    font.setBold(bold);
    widget->setFont(font);
}

QLabel *makeLabel(QWidget *parent, const char *name, const std::string &text)
{
    auto *label = new QLabel(q(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

widgets::TFlatButton *makeButton(QWidget *parent,
                                 const char *name,
                                 const std::string &caption,
                                 const std::string &hint = {})
{
    auto *button = new widgets::TFlatButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCaption(caption);
    if (!hint.empty())
        button->setToolTip(q(hint));
    return button;
}

widgets::TsCheckBox *makeCheck(QWidget *parent,
                               const char *name,
                               const std::string &caption,
                               const std::string &hint = {})
{
    auto *box = new widgets::TsCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setCaption(caption);
    if (!hint.empty())
        box->setToolTip(q(hint));
    box->setAutoSize(true);
    return box;
}

TDCChoiceEdit *makeEdit(QWidget *parent, const char *name, const std::string &cue)
{
    auto *edit = new TDCChoiceEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(q(cue));
    edit->setAccessibleName(q(cue));
    // The single-line flat frame of the suite's edits.
    edit->setFrame(false);
    edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid palette(mid); }"));
    return edit;
}

widgets::TMenuItem *addItem(widgets::ToxPopupMenu *menu,
                            const std::string &caption,
                            std::function<void(widgets::TMenuItem *)> onClick)
{
    auto item = std::make_unique<widgets::TMenuItem>();
    item->setCaption(caption);
    item->OnClick = std::move(onClick);
    return menu->Items()->Add(std::move(item));
}

} // namespace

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
    while (std::abs(m_wheelRest) >= 120) {
        const bool away = m_wheelRest > 0;
        m_wheelRest += away ? -120 : 120;
        QKeyEvent key(QEvent::KeyPress, away ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(this, &key);
    }
    event->accept();
}

// ---- creation -------------------------------------------------------------------------

TSendDlg::TSendDlg(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("TSendDlg"));
    setWindowTitle(q("Faxnummer/Emailadresse ausw\xE4hlen:"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    QFont formFont(QStringLiteral("Tahoma"));
    formFont.setPointSize(9);
    setFont(formFont);
    resize(kDesignWidth, kDesignHeight);
    setMinimumSize(kDesignWidth, kDesignHeight);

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
    setTextColor(DCBCC, QColor(0x00, 0x80, 0x80));
    setTextColor(DCCC, QColor(0x00, 0x00, 0x80));
    setTextColor(DCAC, Qt::black);

    // Step 3: menus and suggestion lists.
    SubjectPopupMenu = new widgets::TTextoxPopupMenu(this);
    widgets::AttachTextPopupMenu(edsubject, SubjectPopupMenu);
    FaxSuggest = new widgets::TSuggestListBox(this);
    FaxSuggest->AttachTo(FlatEdit_faxnumber_);
    CcSuggest = new widgets::TSuggestListBox(this);
    CcSuggest->AttachTo(DCCC);
    BccSuggest = new widgets::TSuggestListBox(this);
    BccSuggest->AttachTo(DCBCC);
    MailTexts = std::make_unique<TMailTextConnectPath>();

    // Step 4: form setup, saved sizes and placement.
    widgets::SetupForm(this, true);
    QFont bodyFont = subbody->font();
    bodyFont.setPointSize(
        core::UserModeReadInteger("TSendTargetChanger.BodyEditor.FontSize", 9, {}, true));
    subbody->setFont(bodyFont);
    core::RestoreFormPlacement(this, {}, "TSendTargetChanger", core::smCentered, 0);
    resize(std::max(width(), kDesignWidth), std::max(height(), kDesignHeight));
    // The splitters take these once the form has its size, at the first show.
    m_storedListHeight = core::UserModeReadInteger("TSendTargetChanger.LBAttach0091", 0);
    m_storedLeftWidth = core::UserModeReadInteger("TSendTargetChanger.PL", 250);

    // Step 5: the default texts and the body state.
    DefinitionCount = 0;
    PdfBodyText = "Sehr geehrte Damen und Herren,\r\n\r\nDie angeforderten Dokumente finden "
                  "Sie im Anhang.\r\n\r\nMit freundlichen Gr\xFCssen\r\nGesch\xE4"
                  "ftsf\xFChrer";
    SuppressBodyChange = true;
    BodyChanged = false;

    // Step 6: the fax look until a mail destination is chosen.
    Pmailtype->setEnabled(false);

    // Step 7: Bcc hidden, painters, flat frames, account glyph.
    ArrangeBccRows(false);
    FaxPainter = std::make_unique<TAddressEditPainter>(Ptop, FlatEdit_faxnumber_);
    FlatEdit_faxnumber_->setPainter(FaxPainter.get());
    CcPainter = std::make_unique<TAddressEditPainter>(Ptop, DCCC);
    DCCC->setPainter(CcPainter.get());
    BccPainter = std::make_unique<TAddressEditPainter>(Ptop, DCBCC);
    DCBCC->setPainter(BccPainter.get());
    for (QWidget *w : {static_cast<QWidget *>(FlatEdit_faxnumber_),
                       static_cast<QWidget *>(DCBCC),
                       static_cast<QWidget *>(DCCC)})
        setBold(w, false);

    // Screen readers name the fields by their labels, not by their cue texts.
    for (auto [label, field] : {std::pair<QLabel *, QWidget *>{LabelFax, FlatEdit_faxnumber_},
                                {LabelCc, DCCC},
                                {LabelBcc, DCBCC},
                                {LabelAccount, DCAC},
                                {Label4, edsubject},
                                {Label3, subbody}}) {
        label->setBuddy(field);
        field->setAccessibleName(label->text().remove(QLatin1Char(':')));
    }

    installKeyPreview(this);
    widgets::FixModalWndParent(this);
}

TSendDlg::~TSendDlg()
{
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
}

void TSendDlg::createComponents()
{
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    SplitterX1 = new widgets::TSplitterX(Qt::Horizontal, this);
    SplitterX1->setObjectName(QStringLiteral("SplitterX1"));
    SplitterX1->setChildrenCollapsible(false);
    root->addWidget(SplitterX1);

    // Left panel: attachments above, destinations below.
    PL = new QFrame(SplitterX1);
    PL->setObjectName(QStringLiteral("PL"));
    PL->setMinimumWidth(200);
    PL->setMaximumWidth(400);
    auto *left = new QVBoxLayout(PL);
    left->setContentsMargins(2, 2, 2, 2);
    left->setSpacing(2);
    fpnoattachemts1 = makeLabel(PL, "fpnoattachemts1", "Anh\xE4nge f\xFCr Email");
    fpnoattachemts1->setFrameShape(QFrame::StyledPanel);
    fpnoattachemts1->setMinimumHeight(22);
    left->addWidget(fpnoattachemts1);
    SplitterAttach = new widgets::TSplitterX(Qt::Vertical, PL);
    SplitterAttach->setObjectName(QStringLiteral("SplitterAttach"));
    SplitterAttach->setChildrenCollapsible(false);
    left->addWidget(SplitterAttach, 1);
    LBAttach0091 = new TSendListBox(SplitterAttach);
    LBAttach0091->setObjectName(QStringLiteral("LBAttach0091"));
    LBAttach0091->setAccessibleName(q("Anh\xE4nge"));
    LBAttach0091->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LBAttach0091->setMinimumHeight(58);
    LBAttach0091->setUniformItemSizes(true);
    FlatListBox_FaxNedit = new TSendListBox(SplitterAttach);
    FlatListBox_FaxNedit->setObjectName(QStringLiteral("FlatListBox_FaxNedit"));
    FlatListBox_FaxNedit->setAccessibleName(q("Ziele"));
    SplitterAttach->setStretchFactor(0, 0);
    SplitterAttach->setStretchFactor(1, 1);

    oxPopupMenu1 = new widgets::ToxPopupMenu(this);
    widgets::ApplyStandardMenuLook(*oxPopupMenu1, "Anh\xE4nge");
    LBAttach0091->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LBAttach0091, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QPoint global = LBAttach0091->viewport()->mapToGlobal(pos);
        oxPopupMenu1->Popup(global.x(), global.y());
    });

    // Right panel.
    FlatPanelR_ = new QFrame(SplitterX1);
    FlatPanelR_->setObjectName(QStringLiteral("FlatPanelR_"));
    FlatPanelR_->setMinimumWidth(390);
    SplitterX1->setStretchFactor(0, 0);
    SplitterX1->setStretchFactor(1, 1);
    auto *right = new QVBoxLayout(FlatPanelR_);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);

    Ptop = new QFrame(FlatPanelR_);
    Ptop->setObjectName(QStringLiteral("Ptop"));
    LabelFax = makeLabel(Ptop, "LabelFax", "Email/Fax:");
    FlatEdit_faxnumber_ = makeEdit(Ptop, "FlatEdit_faxnumber_", "Email oder Faxnummer");
    secondsenderlst = new QComboBox(Ptop);
    secondsenderlst->setObjectName(QStringLiteral("secondsenderlst"));
    secondsenderlst->setToolTip(q("Weitere Empf\xE4nger"));
    secondsenderlst->setAccessibleName(q("Weitere Empf\xE4nger"));
    FBCCHIDESHOW = makeButton(Ptop, "FBCCHIDESHOW", {}, "Bcc Feld anzeigen");
    FBCCHIDESHOW->setGlyph(arrowGlyph());
    FBCCHIDESHOW->OnClick = [this](widgets::TFlatButton *) { ArrangeBccRows(!BccVisible); };
    LabelCc = makeLabel(Ptop, "LabelCc", "Cc:");
    DCCC = makeEdit(Ptop,
                    "DCCC",
                    "Cc Adressen, rechte Maus dr\xFC"
                    "cken");
    LabelBcc = makeLabel(Ptop, "LabelBcc", "Bcc:");
    DCBCC = makeEdit(Ptop,
                     "DCBCC",
                     "Bcc Adressen, rechte Maus dr\xFC"
                     "cken");
    LabelAccount = makeLabel(Ptop, "LabelAccount", "Account:");
    DCAC = new QComboBox(Ptop);
    DCAC->setObjectName(QStringLiteral("DCAC"));
    DCAC->setAccessibleName(QStringLiteral("Account"));
    right->addWidget(Ptop);

    Pmailtype = new QFrame(FlatPanelR_);
    Pmailtype->setObjectName(QStringLiteral("Pmailtype"));
    FlatButtonAttach = makeButton(Pmailtype, "FlatButtonAttach", "Anh\xE4nge");
    BlinkInt = makeLabel(Pmailtype, "BlinkInt", " Interne Dokumente vorhanden");
    BlinkInt->hide();
    BlinkInt->setAutoFillBackground(true);
    BlinkTimer = new QTimer(this);
    BlinkTimer->setInterval(1000);
    connect(BlinkTimer, &QTimer::timeout, this, [this] {
        // White on red and red on white in turn.
        m_blinkRed = !m_blinkRed;
        QPalette palette = BlinkInt->palette();
        palette.setColor(QPalette::Window, m_blinkRed ? Qt::red : Qt::white);
        palette.setColor(QPalette::WindowText, m_blinkRed ? Qt::white : Qt::red);
        BlinkInt->setPalette(palette);
    });
    Lbf = makeLabel(Pmailtype, "Lbf", "In diesem Format jetzt senden:");
    sctxt = makeCheck(
        Pmailtype, "sctxt", "Text", "Reine Textmail. Reine Textformatierung. Kein Briefkopf.");
    schtml = makeCheck(
        Pmailtype, "schtml", "HTML", "Dieses Format wird nicht von allen Empf\xE4ngern akzeptiert");
    scpdf = makeCheck(
        Pmailtype, "scpdf", "PDF(Anhang)", "Sie sollten einen kurzen Text einf\xFCgen.");
    for (widgets::TsCheckBox *box : {sctxt, schtml, scpdf})
        box->OnClick = [this](widgets::TsBWCCControl *sender) {
            sctxtClick(static_cast<widgets::TsCheckBox *>(sender));
        };
    Label4 = makeLabel(Pmailtype, "Label4", "Betreff:");
    edsubject = makeEdit(Pmailtype, "edsubject", "Hier Betreff eingeben");
    Label3 = makeLabel(Pmailtype, "Label3", "Zusatztext (wird vor der Email eingef\xFCgt):");
    FPop = makeButton(Pmailtype, "FPop", "Text", "Text einf\xFCgen.. (F3)");
    FPop->OnClick = [this](widgets::TFlatButton *) { ShowTextMenu(); };
    fsbrfan = makeButton(
        Pmailtype, "fsbrfan", "&Briefanrede", "Briefanrede der aktuellen Adresse einf\xFCgen");
    subbody = new widgets::TRichEditWithLinks(Pmailtype);
    subbody->setObjectName(QStringLiteral("subbody"));
    subbody->setAcceptRichText(false);
    subbody->setAccessibleName(QStringLiteral("Zusatztext"));
    subbody->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(subbody, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QPoint global = subbody->viewport()->mapToGlobal(pos);
        if (OnTextMenuPopup)
            OnTextMenuPopup(*this);
        PopupMenu_sendbodyHis->Popup(global.x(), global.y());
    });
    connect(subbody, &QTextEdit::textChanged, this, [this] {
        if (!SuppressBodyChange)
            BodyChanged = true;
    });
    right->addWidget(Pmailtype, 1);

    // The text menu's designed commands; the history and text commands join at popup.
    PopupMenu_sendbodyHis = new widgets::ToxPopupMenu(this);
    widgets::ApplyStandardMenuLook(*PopupMenu_sendbodyHis, "Text bearbeiten / History");
    widgets::TMenuItem *cut
        = addItem(PopupMenu_sendbodyHis, "Ausschneiden", [this](auto *) { subbody->cut(); });
    widgets::TMenuItem *copy
        = addItem(PopupMenu_sendbodyHis, "Kopieren", [this](auto *) { subbody->copy(); });
    addItem(PopupMenu_sendbodyHis, "Einf\xFCgen", [this](auto *) { subbody->paste(); });
    // Shown, with their commands, only for a job whose document has such texts.
    UpperTextItem
        = addItem(PopupMenu_sendbodyHis, "<b>Oberen Text</b><br>aus Auftrag einf\xFCgen", nullptr);
    UpperTextItem->setShortCut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));
    UpperTextItem->setVisible(false);
    UpperLowerTextItem = addItem(PopupMenu_sendbodyHis,
                                 "<b>Oberen und unteren Text</b><br>aus Auftrag einf\xFCgen",
                                 nullptr);
    UpperLowerTextItem->setShortCut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
    UpperLowerTextItem->setVisible(false);
    addItem(PopupMenu_sendbodyHis, "-", nullptr);
    addItem(PopupMenu_sendbodyHis, "Alles markieren", [this](auto *) {
        subbody->selectAll();
        subbody->setFocus();
    });
    PopupMenu_sendbodyHis->OnPopup = [this, cut, copy](widgets::ToxPopupMenu *) {
        const bool selection = subbody->textCursor().hasSelection();
        cut->setEnabled(selection);
        copy->setEnabled(selection);
    };

    Pbottom = new QFrame(FlatPanelR_);
    Pbottom->setObjectName(QStringLiteral("Pbottom"));
    Pbottom->setFixedHeight(36);
    SC_ReadReceiptTo = makeCheck(Pbottom, "SC_ReadReceiptTo", "Lesebest\xE4tigung anfordern", "F5");
    FPRIO = makeButton(Pbottom, "FPRIO", "Normal", "F6");
    FPRIO->OnClick = [this](widgets::TFlatButton *) { ShowPriorityMenu(); };
    FlatButtonbreak = makeButton(Pbottom, "FlatButtonbreak", "Abbrechen");
    FlatButtonbreak->setModalResult(widgets::mrCancel);
    FlatButton_change_faxnumber = makeButton(Pbottom, "FlatButton_change_faxnumber", "&Weiter");
    FlatButton_change_faxnumber->OnClick = [this](widgets::TFlatButton *) {
        if (const int result = CheckDestination(); result != widgets::mrNone)
            done(result);
    };
    Pbottom2 = new QFrame(Pbottom);
    Pbottom2->setObjectName(QStringLiteral("Pbottom2"));
    right->addWidget(Pbottom);

    oxPopupMenuPRIO = new widgets::ToxPopupMenu(this);
    widgets::ApplyStandardMenuLook(*oxPopupMenuPRIO, "Wichtigkeit");
    auto chosen = [this](widgets::TMenuItem *item) { priorityChosen(item); };
    MNU_PNORMAL = addItem(oxPopupMenuPRIO, "Normal", chosen);
    MNU_PLOW = addItem(oxPopupMenuPRIO, "Niedrig", chosen);
    MNU_PHIGH = addItem(oxPopupMenuPRIO, "Hoch", chosen);
    MNU_PNORMAL->setChecked(true);

    setTabOrder(FlatEdit_faxnumber_, DCCC);
    setTabOrder(DCCC, DCBCC);
    setTabOrder(DCBCC, DCAC);
    setTabOrder(DCAC, edsubject);
    setTabOrder(edsubject, subbody);
}

void TSendDlg::installKeyPreview(QWidget *root)
{
    // Installed after every other filter, so the form sees a key before the control's own
    // helpers (the suggestion lists) do.
    root->installEventFilter(this);
    for (QWidget *child : root->findChildren<QWidget *>())
        child->installEventFilter(this);
}

// ---- operations ----------------------------------------------------------------------

int TSendDlg::Execute()
{
    return widgets::ShowModalDimmed(this, 0);
}

void TSendDlg::SetSubject(const std::string &text)
{
    edsubject->setText(q(text));
    CurrentSubject() = Cp1252::fromQString(edsubject->text());
}

void TSendDlg::SetPriority(int value)
{
    Priority = value;
    widgets::TMenuItem *checked = value == 1 ? MNU_PLOW : value == 2 ? MNU_PHIGH : MNU_PNORMAL;
    for (widgets::TMenuItem *item : {MNU_PNORMAL, MNU_PLOW, MNU_PHIGH})
        item->setChecked(item == checked);
    FPRIO->setCaption(checked->Caption());
}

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
    if (OnTextMenuPopup)
        OnTextMenuPopup(*this);
    const QPoint corner = FPop->mapToGlobal(QPoint(0, FPop->height()));
    PopupMenu_sendbodyHis->Popup(corner.x(), corner.y());
}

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

void TSendDlg::SetBodyText(const std::string &text)
{
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        plain += text[i];
    }
    subbody->setPlainText(q(plain));
}

void TSendDlg::GetBodyWithSalutation(std::string &text) const
{
    static const std::string placeholder = "[BRIEFANREDE]";
    const std::string replacement = trimmed(Salutation) + " ";
    const std::string lower = lowerAscii(PdfBodyText);
    const std::string lowerPlaceholder = lowerAscii(placeholder);
    text.clear();
    std::size_t from = 0;
    for (std::size_t at = lower.find(lowerPlaceholder); at != std::string::npos;
         at = lower.find(lowerPlaceholder, from)) {
        text.append(PdfBodyText, from, at - from);
        text += replacement;
        from = at + placeholder.size();
    }
    text.append(PdfBodyText, from, std::string::npos);
}

void TSendDlg::ChooseFormat(const std::string &preferred, const std::string &allowed)
{
    const std::string format = lowerAscii(preferred);
    sctxtClick(format == "pdf" ? scpdf : format == "txt" ? sctxt : schtml);
    const std::string formats = lowerAscii(allowed);
    sctxt->setEnabled(formats.find("txt") != std::string::npos);
    scpdf->setEnabled(formats.find("pdf") != std::string::npos);
}

void TSendDlg::sctxtClick(widgets::TsCheckBox *box)
{
    SuppressBodyChange = false;
    for (widgets::TsCheckBox *each : {sctxt, schtml, scpdf})
        each->setChecked(each == box);
    std::string withSalutation;
    GetBodyWithSalutation(withSalutation);
    if (scpdf->Checked() && !BodyChanged) {
        SetBodyText(withSalutation);
        BodyChanged = true;
    }
    for (widgets::TsCheckBox *each : {schtml, sctxt}) {
        if (!each->Checked() || !BodyChanged)
            continue;
        if (BodyText() == withSalutation)
            subbody->clear();
        if (subbody->document()->isEmpty()) {
            SetBodyText(InitialBody);
            BodyChanged = false;
        }
    }
    SuppressBodyChange = false;
}

int TSendDlg::CheckDestination()
{
    const std::string destination = Cp1252::fromQString(FlatEdit_faxnumber_->text());
    const bool provider = IsSendProvider(destination);
    if (provider || destination.find('@') == std::string::npos)
        return widgets::mrOk;
    if (MapiMode)
        return widgets::mrOk;
    if (DCAC->count() == 0) {
        widgets::ShowInfoBox(kRightsMessage);
        return widgets::mrCancel;
    }
    // A field the user cannot edit is not held against the send.
    const std::vector<TDCChoiceEdit *> edits = {FlatEdit_faxnumber_, DCCC, DCBCC};
    std::vector<std::string> fields;
    for (TDCChoiceEdit *edit : edits)
        fields.push_back(edit->isEnabled() ? Cp1252::fromQString(edit->text()) : std::string());
    TEmailLineParser parser;
    const int invalid = parser.FindInvalidAddress(fields);
    if (invalid < 0)
        return widgets::mrOk;
    widgets::ShowInfoBox(kInvalidAddressMessage);
    TDCChoiceEdit *edit = edits[static_cast<std::size_t>(invalid)];
    edit->setFocus();
    edit->selectAll();
    return widgets::mrNone;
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
    if (!m_shownOnce) {
        m_shownOnce = true;
        if (QLayout *l = layout())
            l->activate();
        const int left = std::clamp(m_storedLeftWidth, PL->minimumWidth(), PL->maximumWidth());
        const QList<int> across = SplitterX1->sizes();
        SplitterX1->setSizes({left, std::max(0, across.value(0) + across.value(1) - left)});
        if (m_storedListHeight > 0) {
            const QList<int> down = SplitterAttach->sizes();
            const int total = down.value(0) + down.value(1);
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
    if (BodyHistory.size() > 20)
        BodyHistory.resize(20);
    std::erase_if(BodyHistory, [](const std::string &line) { return trimmed(line).empty(); });

    std::vector<std::string> pdfDefault;
    MailTexts->LoadText(pdfDefault, SmallBodyPdfDefaultFile);
    if (!pdfDefault.empty()) {
        PdfBodyText.clear();
        for (const std::string &line : pdfDefault)
            PdfBodyText += line + "\r\n";
    }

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
        qCWarning(lcOffice) << "send dialog: accounts of" << q(DatabaseFolder)
                            << "not loaded:" << platform::exceptionText(e);
        AccountItems.clear();
    }
    DCAC->clear();
    const QIcon tick = checkIcon();
    for (const TAccountEntry &entry : AccountItems)
        DCAC->addItem(tick, q(entry.Text));

    if (FlatListBox_FaxNedit->count() == 0) {
        setWindowTitle(QStringLiteral("Eingabe:"));
    } else {
        FlatListBox_FaxNedit->setCurrentRow(0);
        if (OnApplyDestination)
            OnApplyDestination(*this, 0);
    }
    FlatEdit_faxnumber_->setFocus();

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

    if (MapiMode) {
        DCBCC->setPlaceholderText(q(kMapiCue));
        DCCC->setPlaceholderText(q(kMapiCue));
        for (QWidget *w : {static_cast<QWidget *>(DCCC),
                           static_cast<QWidget *>(DCBCC),
                           static_cast<QWidget *>(DCAC)})
            setTextColor(w, QColor(0x80, 0x80, 0x80));
        FBCCHIDESHOW->setGlyph(QImage());
    }
    core::ForceForegroundWindow(this);
}

void TSendDlg::closeQuery()
{
    const std::string body = trimmed(BodyText());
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
    if (m_closing)
        return;
    m_closing = true;
    closeQuery();
    QDialog::done(result);
    m_closing = false;
}

void TSendDlg::reject()
{
    done(widgets::mrCancel);
}

// ---- keyboard ---------------------------------------------------------------------------

bool TSendDlg::eventFilter(QObject *watched, QEvent *event)
{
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
        if (widget && widget->window() == this && previewKey(static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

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
        if (SuggestPopupShown() || subbody->hasFocus())
            return false;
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

// ---- layout ---------------------------------------------------------------------------

void TSendDlg::layoutTop()
{
    if (!Ptop)
        return;
    const int comboWidth = 20;
    const int right = Ptop->width() - 5;
    const int editHeight = 21;
    int y = 4;
    LabelFax->setGeometry(4, y + 3, kEditLeft - 6, 16);
    secondsenderlst->setGeometry(right - comboWidth, y, comboWidth, editHeight);
    FlatEdit_faxnumber_->setGeometry(kEditLeft, y, secondsenderlst->x() - kEditLeft, editHeight);
    const int wide = FlatEdit_faxnumber_->width() + comboWidth;
    y += kTopRowHeight;
    LabelCc->setGeometry(4, y + 3, 30, 16);
    FBCCHIDESHOW->setGeometry(kEditLeft - 22, y + 2, 18, 18);
    DCCC->setGeometry(kEditLeft, y, wide, editHeight);
    y += kTopRowHeight;
    if (BccVisible) {
        LabelBcc->setGeometry(4, y + 3, kEditLeft - 30, 16);
        DCBCC->setGeometry(kEditLeft, y, wide, editHeight);
        y += kTopRowHeight;
    }
    LabelAccount->setGeometry(4, y + 3, kEditLeft - 6, 16);
    DCAC->setGeometry(kEditLeft, y, wide, editHeight + 1);
    y += kTopRowHeight + 2;
    Ptop->setFixedHeight(y);
}

void TSendDlg::layoutMailPanel()
{
    const int w = Pmailtype->width();
    const int h = Pmailtype->height();
    FlatButtonAttach->setGeometry(5, 3, 80, 22);
    BlinkInt->setGeometry(90, 5, std::max(0, w - 95), 18);
    Lbf->adjustSize();
    Lbf->move(5, 32);
    int x = Lbf->x() + Lbf->width() + 10;
    for (widgets::TsCheckBox *box : {sctxt, schtml, scpdf}) {
        box->AdjustBounds();
        box->move(x, 30);
        x += box->width() + 12;
    }
    Label4->setGeometry(5, 57, 60, 16);
    edsubject->setGeometry(kEditLeft, 54, std::max(0, w - kEditLeft - 5), 21);
    Label3->adjustSize();
    Label3->move(5, 82);
    fsbrfan->setGeometry(w - 5 - 95, 78, 95, 21);
    FPop->setGeometry(fsbrfan->x() - 4 - 50, 78, 50, 21);
    subbody->setGeometry(5, 101, std::max(0, w - 10), std::max(0, h - 106));
}

void TSendDlg::layoutBottom()
{
    const int w = Pbottom->width();
    SC_ReadReceiptTo->AdjustBounds();
    SC_ReadReceiptTo->move(5, 10);
    FPRIO->setGeometry(SC_ReadReceiptTo->x() + SC_ReadReceiptTo->width() + 10, 6, 80, 24);
    Pbottom2->setGeometry(w - 16, Pbottom->height() - 16, 16, 16);
    FlatButton_change_faxnumber->setGeometry(w - 20 - 90, 6, 90, 24);
    FlatButtonbreak->setGeometry(FlatButton_change_faxnumber->x() - 6 - 90, 6, 90, 24);
}

void TSendDlg::arrangeOnResize()
{
    if (!LBAttach0091)
        return;
    const int limit = height() - 100;
    if (LBAttach0091->height() > limit) {
        const QList<int> sizes = SplitterAttach->sizes();
        const int total = sizes.value(0) + sizes.value(1);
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
