#include "ui/MessageBoxForm.h"

#include "controls/edits/ChoiceEdit.h"
#include "platform/paint/Canvas.h"
#include "platform/text/Cp1252.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/MessageBox.h"
#include "ui/ModalOwner.h"
#include "ui/ModalResult.h"
#include "ui/Monitors.h"
#include "ui/SystemColors.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace widgets {

namespace {

// The light yellow of every odd item of a drop-down list.
constexpr platform::TColor kAlternateRowColor = 12383742; // $BCF5FE, BGR

constexpr int kClientWidth = 406;
constexpr int kBorder = 2;
constexpr int kInnerWidth = kClientWidth - 2 * kBorder;

// The HTML label's FONT tag takes a point size and colour names such as clRed; Qt's rich text
// reads size as the HTML 1..7 scale, so the tag becomes a styled span.
QString toRichText(const std::string &html)
{
    QString text = platform::Cp1252::toQString(html);
    static const QRegularExpression fontTag(QStringLiteral("<font\\b([^>]*)>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attr(
        QStringLiteral("(size|color)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression fontEnd(QStringLiteral("</font\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype pos = 0;
    auto it = fontTag.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(pos, m.capturedStart() - pos);
        QString style;
        auto ai = attr.globalMatch(m.captured(1));
        while (ai.hasNext()) {
            const auto a = ai.next();
            QString value = a.captured(2) + a.captured(3) + a.captured(4);
            if (a.captured(1).compare(QLatin1String("size"), Qt::CaseInsensitive) == 0) {
                bool ok = false;
                const int pt = value.toInt(&ok);
                if (ok && pt > 0)
                    style += QStringLiteral("font-size:%1pt;").arg(pt);
            } else {
                if (value.startsWith(QLatin1String("cl"), Qt::CaseInsensitive))
                    value = value.mid(2).toLower();
                style += QStringLiteral("color:%1;").arg(value);
            }
        }
        out += QStringLiteral("<span style=\"%1\">").arg(style);
        pos = m.capturedEnd();
    }
    out += text.mid(pos);
    out.replace(fontEnd, QStringLiteral("</span>"));
    return out;
}

// Sets a label's rich text with its lines set apart by what their glyphs cover, not only by
// the font's metrics: the Tahoma the program registers draws accents, ascenders and descenders
// beyond the ascent and descent it declares (14 rows in a 13-pixel font of 13 rows), so lines
// stacked by its line spacing touch and the last line's descenders end on the label's last
// row. Each line gets a fixed height of at least the line spacing and one row more than the
// glyphs of the text cover; the text engine puts the baseline of such a line at four fifths of
// its height and leaves the rest of the last line out of the text's height, so the label's
// margins keep the first line's accents inside and the last line's descenders one row above
// its edge.
void setSpacedText(QLabel &label, const QString &richText)
{
    QTextDocument parsed;
    parsed.setHtml(richText);
    // One line of all the text's glyphs: a line break would be measured as a glyph of its own.
    QString plain = parsed.toPlainText();
    for (QChar &c : plain) {
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\n')
            c = u' ';
    }
    const QFontMetrics metrics(label.font());
    QFont bold = label.font();
    bold.setBold(true);
    // Rows relative to the baseline; the font's own extent counts even for a text without
    // ascenders or descenders.
    int inkTop = -metrics.ascent();
    int inkBottom = metrics.descent() - 1;
    for (const QFont &font : {label.font(), bold}) {
        const QRect ink = QFontMetrics(font).tightBoundingRect(plain);
        inkTop = std::min(inkTop, ink.top());
        inkBottom = std::max(inkBottom, ink.bottom());
    }
    const int pitch = std::max(metrics.lineSpacing(), inkBottom - inkTop + 2);
    // A clear row above and below the ink, the baseline rounded down above and up below: the
    // engine may place it a row either way.
    const int above = std::max(0, 1 - inkTop - pitch * 4 / 5);
    const int below = std::max(0, (pitch * 4 + 4) / 5 + inkBottom + 2 - pitch);
    label.setContentsMargins(0, above, 0, below);
    label.setText(QStringLiteral("<div style=\"line-height:%1px\">%2</div>")
                      .arg(QString::number(pitch), richText));
}

// Drop-down items: highlight colours when selected, else white with every odd item light
// yellow; the text 5 pixels in, one line, with an ellipsis.
class InputItemDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void
    paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        QColor back = Qt::white;
        QColor fore = Qt::black;
        if (selected) {
            back = clHighlight();
            fore = clHighlightText();
        } else if (index.row() % 2 == 1) {
            back = platform::toQColor(kAlternateRowColor);
        }
        p->fillRect(option.rect, back);
        QRect r = option.rect.adjusted(5, 1, -1, 0);
        p->setPen(fore);
        p->setFont(option.font);
        const QString text = index.data(Qt::DisplayRole).toString();
        p->drawText(r,
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    option.fontMetrics.elidedText(text, Qt::ElideRight, r.width()));
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(19);
        return s;
    }
};

QImage glyphStrip(QStyle::StandardPixmap which, bool twoState)
{
    const QPixmap pm = QApplication::style()->standardIcon(which).pixmap(16, 16);
    if (pm.isNull())
        return {};
    QImage up = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    if (!twoState)
        return up;
    QImage strip(32, 16, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.drawImage(0, 0, up);
    QImage grey = up;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb c = grey.pixel(x, y);
            const int g = qGray(c);
            grey.setPixel(x, y, qRgba(g, g, g, qAlpha(c)));
        }
    p.drawImage(16, 0, grey);
    return strip;
}

QLabel *makeIcon(QWidget *parent, QStyle::StandardPixmap which)
{
    auto *icon = new QLabel(parent);
    icon->setGeometry(5, 5, 24, 24);
    icon->setPixmap(QApplication::style()->standardIcon(which).pixmap(24, 24));
    return icon;
}

QLabel *makeHtmlLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    label->setOpenExternalLinks(false);
    label->setAutoFillBackground(false);
    return label;
}

} // namespace

TFSB_BOX::TFSB_BOX(QWidget *owner, QSize screenSize)
    : QDialog(owner,
              // Customised: only the title and the close button, no minimise or maximise.
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
    , m_screen(screenSize)
{
    setObjectName(QStringLiteral("FSB_BOX"));
    if (m_screen.isEmpty()) {
        if (const QScreen *s = QGuiApplication::primaryScreen())
            m_screen = s->geometry().size();
    }
    QFont formFont(QString::fromLatin1(platform::DefaultFontName));
    formFont.setPixelSize(11);
    setFont(formFont);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, ReadableTextOn(Qt::white, clWindowText()));
    setPalette(pal);

    const QColor face = clBtnFace();
    Pquestion = makePanel(this, face);
    Pquestion->setObjectName(QStringLiteral("Pquestion"));
    Pmsg = makePanel(this, face);
    Pmsg->setObjectName(QStringLiteral("Pmsg"));
    FP_help = makePanel(this, Qt::white);
    FP_help->setObjectName(QStringLiteral("FP_help"));
    Pinput = makePanel(this, face);
    Pinput->setObjectName(QStringLiteral("Pinput"));
    FP_help->resize(kInnerWidth, 23);
    for (QFrame *p : {Pquestion, Pmsg, Pinput, FP_help})
        p->hide();

    // Question panel.
    makeIcon(Pquestion, QStyle::SP_MessageBoxQuestion);
    Panel1 = makePanel(Pquestion, face);
    Panel1->resize(173, 35);
    FB_BREAK1 = makeButton(Panel1, "Nein", 91, 5, 77, mrCancel);
    FB_BREAK1->setProperty("Tag", 50);
    FB_OK = makeButton(Panel1, "Ja", 8, 5, 77, mrOk);
    FBhelpQ = makeButton(Pquestion, "Hilfe", 93, 5, 94, mrNone);

    // Message panel.
    makeIcon(Pmsg, QStyle::SP_MessageBoxInformation);
    Panel2 = makePanel(Pmsg, face);
    Panel2->resize(89, 35);
    FB_BREAK2 = makeButton(Panel2,
                           "Schlie\xDF"
                           "en",
                           7,
                           5,
                           77,
                           mrCancel);
    FBhelpS = makeButton(Pmsg, "Hilfe", 93, 5, 94, mrNone);

    // Input panel.
    Panel3 = makePanel(Pinput, face);
    Panel3->resize(185, 61);
    FB_ICANCEL = makeButton(Panel3, "Abbrechen", 7, 30, 82, mrCancel);
    FB_ICANCEL->setProperty("Tag", 50);
    FB_IOK = makeButton(Panel3,
                        "\xDC"
                        "bernehmen",
                        92,
                        30,
                        89,
                        mrOk);
    FB_HELPI = makeButton(Pinput, "Hilfe", 93, 28, 94, mrNone);
    FlatPanel1 = makePanel(Pinput, face);
    Label1 = new QLabel(QStringLiteral("Eingabe:"), FlatPanel1);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(11);
    Label1->setFont(arial);
    Label1->move(72, 6);
    Label1->adjustSize();
    FINPE = new QComboBox(FlatPanel1);
    FINPE->setObjectName(QStringLiteral("FINPE"));
    FINPE->setGeometry(116, 2, 289, 21);
    FINPE->setEditable(true);
    FINPE->setInsertPolicy(QComboBox::NoInsert);
    FINPE->lineEdit()->setPlaceholderText(QStringLiteral("Eingabe"));
    FINPE->setItemDelegate(new InputItemDelegate(FINPE));
    attachInputCombo(FINPE);

    const QImage yes = glyphStrip(QStyle::SP_DialogYesButton, false);
    const QImage no = glyphStrip(QStyle::SP_DialogNoButton, false);
    FB_OK->setGlyph(yes);
    FB_BREAK1->setGlyph(no);
    FB_BREAK2->setGlyph(glyphStrip(QStyle::SP_DialogCloseButton, false));
    FB_IOK->setGlyph(glyphStrip(QStyle::SP_DialogApplyButton, false));
    FB_ICANCEL->setGlyph(glyphStrip(QStyle::SP_DialogCancelButton, false));
    for (TFlatButton *help : {FBhelpQ, FBhelpS, FB_HELPI}) {
        help->setGlyph(glyphStrip(QStyle::SP_DialogHelpButton, true));
        help->setTabStop(false);
        help->OnClick = [this](TFlatButton *sender) { showHelp(sender); };
    }

    // Creation handler: the labels, the large-screen sizes, the panel colours, the height limit.
    // a message longer than the box's height limit scrolls instead of being cut off
    messageScroll = new QScrollArea(this);
    messageScroll->setObjectName(QStringLiteral("MessageScroll"));
    messageScroll->setFrameShape(QFrame::NoFrame);
    messageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    messageScroll->setWidgetResizable(false);
    messageScroll->setFocusPolicy(Qt::NoFocus);
    messageScroll->viewport()->setAutoFillBackground(false);
    messageLabel = makeHtmlLabel(messageScroll->viewport());
    messageLabel->setObjectName(QStringLiteral("MessageLabel"));
    messageScroll->setWidget(messageLabel);
    // setWidget paints the widget's background; the box's own white shows through
    messageLabel->setAutoFillBackground(false);
    helpLabel = makeHtmlLabel(FP_help);
    helpLabel->setObjectName(QStringLiteral("HelpLabel"));
    if (m_screen.width() > 800) {
        for (QLabel *l : {messageLabel, helpLabel}) {
            QFont f = l->font();
            f.setPointSize(10);
            l->setFont(f);
        }
        QFont f = font();
        f.setPointSize(9);
        setFont(f);
        Panel2->resize(int(Panel2->width() * 1.1), Panel2->height());
        FB_BREAK2->setGeometry(2, FB_BREAK2->y(), Panel2->width() - 4, FB_BREAK2->height());
        Panel3->resize(int(Panel3->width() * 1.2), Panel3->height());
        FB_ICANCEL->setGeometry(
            7, FB_ICANCEL->y(), int(FB_ICANCEL->width() * 1.2), FB_ICANCEL->height());
        FB_IOK->setGeometry(FB_ICANCEL->x() + FB_ICANCEL->width() + 4,
                            FB_IOK->y(),
                            int(FB_IOK->width() * 1.2),
                            FB_IOK->height());
    }
    FlatPanel1->setGeometry(0, 0, kInnerWidth, FINPE->height() + 4);
    connect(messageLabel, &QLabel::linkActivated, this, &TFSB_BOX::onLink);
    connect(helpLabel, &QLabel::linkActivated, this, &TFSB_BOX::onLink);
    m_maxHeight = int(std::lround(0.7 * m_screen.height()));

    // Enter on a focused button closes the box; the other keys reach handleKey.
    auto closeOn = [this](int result) {
        return [this, result](QWidget *&, QWidget *&, quint16 code, bool &accept) {
            if (code == 13 || code == 27) {
                accept = false;
                done(code == 27 ? int(mrCancel) : result);
            }
        };
    };
    FB_OK->OnSelectNext = closeOn(mrOk);
    FB_BREAK2->OnSelectNext = closeOn(mrOk);
    FB_IOK->OnSelectNext = closeOn(mrOk);
    FB_BREAK1->OnSelectNext = closeOn(mrCancel);
    FB_ICANCEL->OnSelectNext = closeOn(mrCancel);

    m_clientHeight = 37;
    setFixedSize(kClientWidth, m_clientHeight);
    // The common look and the monitor of the form the user works in.
    SetFormPosition(this, FormPosition::ScreenCenter);
    SetupForm(this, true);
}

TFSB_BOX::~TFSB_BOX() = default;

QFrame *TFSB_BOX::makePanel(QWidget *parent, const QColor &color)
{
    auto *panel = new QFrame(parent);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, color);
    pal.setColor(QPalette::WindowText, ReadableTextOn(color, clBtnText()));
    panel->setPalette(pal);
    return panel;
}

TFlatButton *TFSB_BOX::makeButton(
    QWidget *parent, const char *caption, int left, int top, int width, int modalResult)
{
    auto *b = new TFlatButton(parent);
    b->setCaption(caption);
    b->setGeometry(left, top, width, 25);
    b->setLayout(TFlatButton::blGlyphLeft);
    b->setModalResult(modalResult);
    return b;
}

void TFSB_BOX::attachInputCombo(QComboBox *combo)
{
    combo->installEventFilter(this);
}

void TFSB_BOX::setMessageHtml(const std::string &html)
{
    m_messageHtml = toRichText(html);
    setSpacedText(*messageLabel, m_messageHtml);
}

int TFSB_BOX::labelHeight(QLabel *label) const
{
    label->ensurePolished();
    return label->text().isEmpty() ? 0 : label->heightForWidth(kInnerWidth);
}

void TFSB_BOX::placePanels()
{
    // Panels are aligned to the bottom inside the 2-pixel border; the help panel sits between
    // the message and the buttons.
    QFrame *buttons = !Pquestion->isHidden() ? Pquestion : !Pinput->isHidden() ? Pinput : Pmsg;
    const int panelHeight = buttons == Pinput ? 61 : 35;
    // The buttons' panel reaches the box's bottom edge (its top is the message's height plus
    // the top border): the message keeps the whole height it measured, its last line's
    // descenders included.
    const int top = height() - panelHeight;
    for (QFrame *p : {Pquestion, Pmsg, Pinput})
        p->setGeometry(kBorder, top, kInnerWidth, p == Pinput ? 61 : 35);
    Panel1->move(kInnerWidth - Panel1->width(), 0);
    Panel2->move(kInnerWidth - Panel2->width(), 0);
    Panel3->move(kInnerWidth - Panel3->width(), 0);
    FlatPanel1->resize(kInnerWidth, FlatPanel1->height());
    const int helpTop = top - (FP_help->isHidden() ? 0 : FP_help->height());
    FP_help->setGeometry(kBorder, helpTop, kInnerWidth, FP_help->height());
    helpLabel->setGeometry(0, 0, kInnerWidth, std::max(0, FP_help->height() - 5));
    const int room = std::max(0, helpTop - kBorder);
    messageScroll->setGeometry(kBorder, kBorder, kInnerWidth, room);
    // Below the height limit the box grew to its text (whose last pixels of leading may fall
    // under the panel, as ever); only a box held at the limit cuts the text and scrolls it.
    const bool scrolls = m_clientHeight >= m_maxHeight && labelHeight(messageLabel) > room;
    messageScroll->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded
                                                      : Qt::ScrollBarAlwaysOff);
    if (!scrolls) {
        messageLabel->resize(kInnerWidth, room);
        return;
    }
    const int width = kInnerWidth - messageScroll->verticalScrollBar()->sizeHint().width();
    messageLabel->resize(width, std::max(messageLabel->heightForWidth(width), room));
}

void TFSB_BOX::layoutForShow()
{
    const int h = labelHeight(messageLabel);
    int client = h + (Pinput->isHidden() ? 37 : 70);
    if (!FP_help->isHidden())
        client += FP_help->height();
    m_clientHeight = std::min(client, m_maxHeight);
    setFixedSize(kClientWidth, m_clientHeight);
    placePanels();
}

void TFSB_BOX::showHelp(TFlatButton *clicked)
{
    if (m_helpText.empty())
        return;
    setSpacedText(*helpLabel, toRichText(MessageToHtml(m_helpText)));
    const int h = labelHeight(helpLabel) + 5;
    const int grow = FP_help->isHidden() ? h : h - FP_help->height();
    FP_help->resize(kInnerWidth, h);
    if (clicked)
        clicked->setEnabled(false);
    FP_help->show();
    m_clientHeight = std::min(m_clientHeight + grow, m_maxHeight);
    setFixedSize(kClientWidth, m_clientHeight);
    placePanels();
}

void TFSB_BOX::showEvent(QShowEvent *e)
{
    // The placement centred the box at its first height; it grows about that centre, so it
    // stays on the monitor the placement chose.
    const QPoint centre = geometry().center();
    layoutForShow();
    move(centre.x() - width() / 2, centre.y() - height() / 2);
    QDialog::showEvent(e);
    raise();
    activateWindow();
}

void TFSB_BOX::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    placePanels();
}

void TFSB_BOX::reject()
{
    // The window's close button and every other cancel give mrCancel.
    done(mrCancel);
}

bool TFSB_BOX::handleKey(QKeyEvent *e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods
        = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_F1)
        return true;
    if (Pquestion->isHidden() && Pinput->isHidden() && mods == Qt::NoModifier) {
        done(mrCancel);
        return true;
    }
    QWidget *focused = focusWidget();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        done(focused && focused->property("Tag").toInt() == 20 ? int(mrCancel) : int(mrOk));
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (!Pinput->isHidden() && FB_ICANCEL->isHidden()) {
            done(mrOk);
            return true;
        }
        if (AnyDropDownOpen(this))
            return false;
        done(mrCancel);
        return true;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        if (focused == FB_OK) {
            FB_BREAK1->setFocus();
            return true;
        }
        if (focused == FB_BREAK1) {
            FB_OK->setFocus();
            return true;
        }
        if (focused == FB_IOK) {
            if (FB_ICANCEL->isVisible() && FB_ICANCEL->isEnabled())
                FB_ICANCEL->setFocus();
            return true;
        }
        if (focused == FB_ICANCEL) {
            FB_IOK->setFocus();
            return true;
        }
    }
    return false;
}

void TFSB_BOX::keyPressEvent(QKeyEvent *e)
{
    // Keys a flat button passed on after its own handling, or that a control left unused.
    if (!handleKey(e))
        e->ignore();
}

bool TFSB_BOX::eventFilter(QObject *watched, QEvent *e)
{
    // The form previews the keys of its input combos before they see them.
    if (e->type() == QEvent::KeyPress && qobject_cast<QComboBox *>(watched)) {
        auto *ke = static_cast<QKeyEvent *>(e);
        if (handleKey(ke))
            return true;
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            FB_IOK->Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TFSB_BOX::changeEvent(QEvent *e)
{
    // The box pulls itself back to the foreground unless a link it opened took it away; only
    // from the program's own windows, never from another program the user switched to.
    if (e->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()
        && !m_closingByLink && QApplication::activeWindow() != nullptr)
        activateWindow();
    QDialog::changeEvent(e);
}

void TFSB_BOX::onLink(const QString &link)
{
    std::string url = platform::Cp1252::fromQString(link);
    if (url.rfind("file://", 0) == 0)
        url.erase(0, 7);
    if (!OpenMessageBoxLink(url)) {
        QApplication::beep();
        return;
    }
    m_closingByLink = true;
    done(mrCancel);
}

std::unique_ptr<TFSB_BOX> CreateMessageBox()
{
    auto box = std::make_unique<TFSB_BOX>();
    KeepModalWithOwner(box.get());
    PlaceForm(box.get(), false);
    return box;
}

} // namespace widgets
