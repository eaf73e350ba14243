/*
 * Builds the send dialog's widgets and then places many of them by pixel arithmetic.
 * createComponents fills the members that the layout methods and the text code use, so it has to
 * run before them. Splitters and box layouts size the panels, while the children of Ptop,
 * Pmailtype and Pbottom have no layout and take their geometry from layoutTop, layoutMailPanel and
 * layoutBottom. User actions reach the dialog's methods through OnClick handlers and signal
 * lambdas that capture the dialog and read its members when the event comes.
 */
#include "sending/SendDlg.h"

#include "core/FileLinksCommands.h"
#include "platform/text/Cp1252.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/ModalResult.h"
#include "ui/RichEditWithLinks.h"
#include "ui/SplitterX.h"
#include "ui/menus/OxMenus.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// The send dialog's components and where they sit in their panels.

namespace office {

namespace {

using platform::Cp1252;

// The pitch of the top rows: an edit of 21 pixels and a gap of 4.
constexpr int kTopRowHeight = 25;
// The common left edge of the top rows' edits and the subject edit. Label widths are derived from
// it, so 70 leaves 64 pixels for "Email/Fax:".
constexpr int kEditLeft = 70;

// Paints a triangle pointing down, 8 pixels wide at y 6 with its tip at y 11. The rest stays
// transparent, so the button's own background shows around it in any state.
QImage arrowGlyph()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the fill has to come before the painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0x40, 0x40));
    const QPointF arrow[] = {{4, 6}, {12, 6}, {8, 11}};
    p.drawPolygon(arrow, 3);
    return image;
}

// The text is taken as Cp1252 bytes, which is why captions here carry escapes such as \xE4. The
// parent owns the label; the caller still has to place it.
QLabel *makeLabel(QWidget *parent, const char *name, const std::string &text)
{
    auto *label = new QLabel(Cp1252::toQString(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// An empty hint leaves the tooltip unset. The width follows the caption, so the layout methods
// measure the box before placing what stands to its right.
widgets::TsCheckBox *makeCheck(QWidget *parent,
                               const char *name,
                               const std::string &caption,
                               const std::string &hint = {})
{
    auto *box = new widgets::TsCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setCaption(caption);
    if (!hint.empty())
        box->setToolTip(Cp1252::toQString(hint));
    box->setAutoSize(true);
    return box;
}

// The cue serves twice: as placeholder, which disappears once there is text, and as accessible
// name, which stays.
TDCChoiceEdit *makeEdit(QWidget *parent, const char *name, const std::string &cue)
{
    auto *edit = new TDCChoiceEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(Cp1252::toQString(cue));
    edit->setAccessibleName(Cp1252::toQString(cue));
    // The single-line flat frame of the suite's edits.
    edit->setFrame(false);
    // The colour comes from the palette, so the border follows a light or dark theme.
    edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid palette(mid); }"));
    return edit;
}

// The menu takes over the item, and the returned pointer is just a reference for later changes. A
// null handler is allowed: the two document text items get theirs later, in setupTexts.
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
    // With collapsing switched off, these bounds hold while the splitter is dragged. Together with
    // the right panel's minimum of 390 the two panels need at least 590 pixels beside the handle.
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
    // The stretch of 1 gives the splitter the height that the label above leaves over.
    left->addWidget(SplitterAttach, 1);
    LBAttach0091 = new TSendListBox(SplitterAttach);
    LBAttach0091->setObjectName(QStringLiteral("LBAttach0091"));
    LBAttach0091->setAccessibleName(Cp1252::toQString("Anh\xE4nge"));
    LBAttach0091->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LBAttach0091->setMinimumHeight(58);
    // The view measures one item and uses its size for the others, so the rows of this list must
    // all be equally high.
    LBAttach0091->setUniformItemSizes(true);
    FlatListBox_FaxNedit = new TSendListBox(SplitterAttach);
    FlatListBox_FaxNedit->setObjectName(QStringLiteral("FlatListBox_FaxNedit"));
    FlatListBox_FaxNedit->setAccessibleName(Cp1252::toQString("Ziele"));
    // Index 0 is the attachment list and 1 the destination list, in the order of their creation.
    // Extra height therefore goes to the destinations.
    SplitterAttach->setStretchFactor(0, 0);
    SplitterAttach->setStretchFactor(1, 1);

    oxPopupMenu1 = new widgets::ToxPopupMenu(this);
    widgets::ApplyStandardMenuLook(*oxPopupMenu1, "Anh\xE4nge");
    LBAttach0091->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LBAttach0091, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A scroll area reports the position in its viewport's coordinates. Mapping from the list
        // itself would shift the menu by the frame.
        const QPoint global = LBAttach0091->viewport()->mapToGlobal(pos);
        oxPopupMenu1->Popup(global.x(), global.y());
    });

    // Right panel.
    FlatPanelR_ = new QFrame(SplitterX1);
    FlatPanelR_->setObjectName(QStringLiteral("FlatPanelR_"));
    FlatPanelR_->setMinimumWidth(390);
    // A splitter takes in its children as they are created, so both panels must exist before their
    // indexes mean anything. Extra width goes to the right panel.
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
    secondsenderlst->setToolTip(Cp1252::toQString("Weitere Empf\xE4nger"));
    secondsenderlst->setAccessibleName(Cp1252::toQString("Weitere Empf\xE4nger"));
    FBCCHIDESHOW = widgets::MakeFlatButton(Ptop, "FBCCHIDESHOW", {}, "Bcc Feld anzeigen");
    FBCCHIDESHOW->setGlyph(arrowGlyph());
    // BccVisible is read at the click, so each click asks for the opposite of the current state.
    FBCCHIDESHOW->OnClick = [this](widgets::TFlatButton *) { ArrangeBccRows(!BccVisible); };
    LabelCc = makeLabel(Ptop, "LabelCc", "Cc:");
    // The literal is split after \xFC because a hex escape swallows every hex digit that follows,
    // and the "c" of "cken" is one.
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
    FlatButtonAttach = widgets::MakeFlatButton(Pmailtype, "FlatButtonAttach", "Anh\xE4nge");
    BlinkInt = makeLabel(Pmailtype, "BlinkInt", " Interne Dokumente vorhanden");
    BlinkInt->hide();
    // A label does not paint its Window colour by default; without this the blinking would change
    // the text colour alone.
    BlinkInt->setAutoFillBackground(true);
    BlinkTimer = new QTimer(this);
    // The interval is set here but the timer is not started. One full change from red to white and
    // back takes two seconds.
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
            // The cast holds because this handler is attached to these three boxes alone;
            // sctxtClick tells them apart by the sender.
            sctxtClick(static_cast<widgets::TsCheckBox *>(sender));
        };
    Label4 = makeLabel(Pmailtype, "Label4", "Betreff:");
    edsubject = makeEdit(Pmailtype, "edsubject", "Hier Betreff eingeben");
    Label3 = makeLabel(Pmailtype, "Label3", "Zusatztext (wird vor der Email eingef\xFCgt):");
    FPop = widgets::MakeFlatButton(Pmailtype, "FPop", "Text", "Text einf\xFCgen.. (F3)");
    FPop->OnClick = [this](widgets::TFlatButton *) { ShowTextMenu(); };
    fsbrfan = widgets::MakeFlatButton(
        Pmailtype, "fsbrfan", "&Briefanrede", "Briefanrede der aktuellen Adresse einf\xFCgen");
    subbody = new widgets::TRichEditWithLinks(Pmailtype);
    subbody->setObjectName(QStringLiteral("subbody"));
    // Pasted or dropped formatted content goes in as plain text.
    subbody->setAcceptRichText(false);
    subbody->setAccessibleName(QStringLiteral("Zusatztext"));
    subbody->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is created further down, which is fine because the member is read when the event
    // comes. OnTextMenuPopup, if set, runs before the menu opens and can still change what the
    // menu will show.
    connect(subbody, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QPoint global = subbody->viewport()->mapToGlobal(pos);
        if (OnTextMenuPopup)
            OnTextMenuPopup(*this);
        PopupMenu_sendbodyHis->Popup(global.x(), global.y());
    });
    // Changes made by the program count as well unless SuppressBodyChange is set around them.
    // BodyChanged later decides whether BodyEnter selects the text and whether confirmForeignText
    // looks at the body.
    connect(subbody, &QTextEdit::textChanged, this, [this] {
        if (!SuppressBodyChange)
            BodyChanged = true;
    });
    // The stretch of 1 gives this panel the height left between the top rows and the bottom bar,
    // both of fixed height.
    right->addWidget(Pmailtype, 1);

    // The text menu's designed commands; the history and text commands join at popup.
    PopupMenu_sendbodyHis = new widgets::ToxPopupMenu(this);
    widgets::ApplyStandardMenuLook(*PopupMenu_sendbodyHis, "Text bearbeiten / History");
    // BuildTextMenu relies on the seven items added from here on and on their order: it enables 0
    // to 2 by index and deletes everything from index 7. A new fixed command must be matched
    // there.
    addItem(PopupMenu_sendbodyHis, "Ausschneiden", [this](auto *) { subbody->cut(); });
    // A text with file links copies the files, any other text itself.
    addItem(
        PopupMenu_sendbodyHis, "Kopieren", [this](auto *) { core::CopyFromPopupControl(subbody); });
    addItem(PopupMenu_sendbodyHis, "Einf\xFCgen", [this](auto *) { subbody->paste(); });
    // Shown, with their commands, only for a job whose document has such texts.
    UpperTextItem
        = addItem(PopupMenu_sendbodyHis, "<b>Oberen Text</b><br>aus Auftrag einf\xFCgen", nullptr);
    UpperTextItem->setShortCut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));
    // Hidden until textEvent or BuildTextMenu finds a job with an upper text.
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
    PopupMenu_sendbodyHis->OnPopup = [this](widgets::ToxPopupMenu *) { BuildTextMenu(); };

    Pbottom = new QFrame(FlatPanelR_);
    Pbottom->setObjectName(QStringLiteral("Pbottom"));
    Pbottom->setFixedHeight(36);
    SC_ReadReceiptTo = makeCheck(Pbottom, "SC_ReadReceiptTo", "Lesebest\xE4tigung anfordern", "F5");
    FPRIO = widgets::MakeFlatButton(Pbottom, "FPRIO", "Normal", "F6");
    FPRIO->OnClick = [this](widgets::TFlatButton *) { ShowPriorityMenu(); };
    FlatButtonbreak = widgets::MakeFlatButton(Pbottom, "FlatButtonbreak", "Abbrechen");
    FlatButtonbreak->setModalResult(widgets::mrCancel);
    FlatButton_change_faxnumber
        = widgets::MakeFlatButton(Pbottom, "FlatButton_change_faxnumber", "&Weiter");
    // The look's glyph beside the caption: above it the 24-pixel button cut "Weiter" off.
    FlatButton_change_faxnumber->setLayout(widgets::TFlatButton::blGlyphLeft);
    // mrNone keeps the dialog open so that the user can correct the destination; any other result
    // closes the dialog and is passed on.
    FlatButton_change_faxnumber->OnClick = [this](widgets::TFlatButton *) {
        if (const int result = CheckDestination(); result != widgets::mrNone)
            done(result);
    };
    Pbottom2 = new QFrame(Pbottom);
    Pbottom2->setObjectName(QStringLiteral("Pbottom2"));
    right->addWidget(Pbottom);

    oxPopupMenuPRIO = new widgets::ToxPopupMenu(this);
    widgets::ApplyStandardMenuLook(*oxPopupMenuPRIO, "Wichtigkeit");
    // The three items share one handler, which learns the choice from the item it is given.
    auto chosen = [this](widgets::TMenuItem *item) { priorityChosen(item); };
    MNU_PNORMAL = addItem(oxPopupMenuPRIO, "Normal", chosen);
    MNU_PLOW = addItem(oxPopupMenuPRIO, "Niedrig", chosen);
    MNU_PHIGH = addItem(oxPopupMenuPRIO, "Hoch", chosen);
    // The checked item has to agree with the caption "Normal" that FPRIO starts with.
    MNU_PNORMAL->setChecked(true);

    // Each call puts its second widget right behind its first, so the calls must follow the chain
    // from front to back.
    setTabOrder(FlatEdit_faxnumber_, DCCC);
    setTabOrder(DCCC, DCBCC);
    setTabOrder(DCBCC, DCAC);
    setTabOrder(DCAC, edsubject);
    setTabOrder(edsubject, subbody);
    createAttachmentSide();
}

// ---- layout ---------------------------------------------------------------------------

void TSendDlg::layoutTop()
{
    // A layout request can come before createComponents has run.
    if (!Ptop)
        return;
    const int comboWidth = 20;
    const int right = Ptop->width() - 5;
    const int editHeight = 21;
    int y = 4;
    LabelFax->setGeometry(4, y + 3, kEditLeft - 6, 16);
    secondsenderlst->setGeometry(right - comboWidth, y, comboWidth, editHeight);
    FlatEdit_faxnumber_->setGeometry(kEditLeft, y, secondsenderlst->x() - kEditLeft, editHeight);
    // The fax edit and its combo box together are as wide as the single edits below. In a panel of
    // 400 pixels the edit takes 305 and the box 20, so the other rows are 325 wide and all end at
    // 395.
    const int wide = FlatEdit_faxnumber_->width() + comboWidth;
    y += kTopRowHeight;
    LabelCc->setGeometry(4, y + 3, 30, 16);
    FBCCHIDESHOW->setGeometry(kEditLeft - 22, y + 2, 18, 18);
    DCCC->setGeometry(kEditLeft, y, wide, editHeight);
    y += kTopRowHeight;
    // A hidden Bcc row takes no space, so the account row moves up. The visibility of the two
    // controls is not touched here.
    if (BccVisible) {
        LabelBcc->setGeometry(4, y + 3, kEditLeft - 30, 16);
        DCBCC->setGeometry(kEditLeft, y, wide, editHeight);
        y += kTopRowHeight;
    }
    LabelAccount->setGeometry(4, y + 3, kEditLeft - 6, 16);
    DCAC->setGeometry(kEditLeft, y, wide, editHeight + 1);
    y += kTopRowHeight + 2;
    // The panel's height follows its rows: 4 + 25 + 25 + 27 = 81 without the Bcc row, 106 with it.
    Ptop->setFixedHeight(y);
}

// Sizes that depend on the panel are held at 0 or more, since a panel not yet laid out can be
// smaller than the margins. A new widget of 100 by 30 would otherwise give the body a height of 30
// - 106 = -76.
void TSendDlg::layoutMailPanel()
{
    const int w = Pmailtype->width();
    const int h = Pmailtype->height();
    FlatButtonAttach->setGeometry(5, 3, 80, 22);
    BlinkInt->setGeometry(90, 5, std::max(0, w - 95), 18);
    Lbf->adjustSize();
    Lbf->move(5, 32);
    // The boxes follow the measured label and each other, so longer captions or a larger font push
    // them right instead of overlapping.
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
    // Both buttons hang on the right edge, and FPop is placed from fsbrfan. At a width of 390 they
    // start at 290 and 236.
    fsbrfan->setGeometry(w - 5 - 95, 78, 95, 21);
    FPop->setGeometry(fsbrfan->x() - 4 - 50, 78, 50, 21);
    // The 106 is the top of 101 and a margin of 5 below.
    subbody->setGeometry(5, 101, std::max(0, w - 10), std::max(0, h - 106));
}

// The check box and FPRIO run from the left, the two closing buttons from the right. At a width of
// 390 "Weiter" starts at 280 and "Abbrechen" at 184, which is derived from it, so "Weiter" must be
// placed first. Pbottom2 takes the corner, 4 pixels clear of "Weiter".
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

} // namespace office
