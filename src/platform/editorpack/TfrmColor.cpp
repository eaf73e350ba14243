/*
 * Builds and runs a pop-up colour picker that works without keyboard focus. Init supplies the
 * colours and the optional dialog, then PopupAt or Popup places the window and installs an
 * application-wide event filter that notices outside clicks and Esc. A pick goes through choose,
 * which records the colour before finish; the other ways of closing go to finish directly. There
 * m_finished makes the shutdown run once: filter off, window hidden, OnClose called, deletion
 * scheduled.
 */
#include "platform/editorpack/TfrmColor.h"

#include "platform/desktop/PopupWindowFlags.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/editorpack/TColorDialog.h"

#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <memory>

namespace platform {

const std::array<TRvaNamedColor, 40> &RvaNamedColors()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::array<TRvaNamedColor, 40> colors = {{
        {243, 0x000000}, {244, 0x003399}, {245, 0x003333}, {246, 0x003300}, {247, 0x663300},
        {248, 0x800000}, {249, 0x993333}, {250, 0x333333}, {251, 0x000080}, {252, 0x0066FF},
        {253, 0x008080}, {254, 0x008000}, {255, 0x808000}, {256, 0xFF0000}, {257, 0x996666},
        {258, 0x808080}, {259, 0x0000FF}, {260, 0x0099FF}, {261, 0x00CC99}, {262, 0x669933},
        {263, 0xCCCC33}, {264, 0xFF6633}, {265, 0x800080}, {266, 0x969696}, {267, 0xFF00FF},
        {268, 0x00CCFF}, {269, 0x00FFFF}, {270, 0x00FF00}, {271, 0xFFFF00}, {272, 0xFFCC00},
        {273, 0x663399}, {274, 0xC0C0C0}, {275, 0xCC99FF}, {276, 0x99CCFF}, {277, 0x99FFFF},
        {278, 0xCCFFCC}, {279, 0xFFFFCC}, {280, 0xFFCC99}, {281, 0xFF99CC}, {282, 0xFFFFFF},
    }};
    return colors;
}

TColorSwatch::TColorSwatch(TColor color, const QString &name, QWidget *parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    setCheckable(true);
    // Taking no focus keeps the keyboard in the editor while the user clicks here.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(name);
    setAccessibleName(name);
}

QSize TColorSwatch::sizeHint() const
{
    // Follows the font so the swatches grow with the text: a font height of 16 gives a square of
    // 24.
    const int side = fontMetrics().height() + 8;
    return {side, side};
}

void TColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect all = rect();
    // The highlight fills the whole button and the colour is painted over it 3 pixels in, which
    // leaves a ring for the selected or hovered swatch.
    if (isChecked() || underMouse()) {
        painter.fillRect(all, palette().color(QPalette::Highlight));
    }
    const QRect inner = all.adjusted(3, 3, -3, -3);
    painter.fillRect(inner, toQColor(m_color));
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel pen draws the right and bottom edges one pixel outside the given rectangle,
    // hence the -1.
    painter.drawRect(inner.adjusted(0, 0, -1, -1));
}

namespace {

QPushButton *entryButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFlat(true);
    return button;
}

QIcon swatchIcon(TColor color, const QWidget *widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    const int side = widget->fontMetrics().height();
    // Allocated in device pixels but painted in logical ones: with a side of 16 and a ratio of 2
    // the pixmap is 32 by 32, and the frame below still uses 16.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(toQColor(color));
    QPainter painter(&pixmap);
    painter.setPen(widget->palette().color(QPalette::Mid));
    painter.drawRect(0, 0, side - 1, side - 1);
    return QIcon(pixmap);
}

} // namespace

TfrmColor::TfrmColor(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmColor"));
    SetPopupWindowFlags(this);
    setAccessibleName(RvaQText(rvam::ColorPickerTitle));
    setAutoFillBackground(true);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(1);

    auto *defaultButton
        = entryButton(RvaQText(rvam::DefaultColor), QStringLiteral("btnDefault"), this);
    grid->addWidget(defaultButton, 0, 0, 1, 8);
    // The lambda reads m_default when clicked, so a value that Init sets after construction is the
    // one chosen.
    connect(defaultButton, &QPushButton::clicked, this, [this] { choose(m_default); });

    const auto &named = RvaNamedColors();
    for (std::size_t i = 0; i < named.size(); ++i) {
        auto *swatch = new TColorSwatch(named[i].Color, RvaQText(named[i].Message), this);
        swatch->setObjectName(QStringLiteral("clr%1").arg(i));
        m_swatches[i] = swatch;
        // Eight swatches to a row, below the default entry in row 0: index 13 lands in row 2,
        // column 5. The forty swatches fill rows 1 to 5, so the entries below start at row 6.
        grid->addWidget(swatch, 1 + static_cast<int>(i) / 8, static_cast<int>(i) % 8);
        connect(
            swatch, &QAbstractButton::clicked, this, [this, swatch] { choose(swatch->color()); });
    }

    auto *noColor = entryButton(RvaQText(rvam::NoColor), QStringLiteral("btnNoColor"), this);
    grid->addWidget(noColor, 6, 0, 1, 8);
    connect(noColor, &QPushButton::clicked, this, [this] { choose(m_noColor); });

    auto *more = entryButton(RvaQText(rvam::MoreColors), QStringLiteral("btnMore"), this);
    grid->addWidget(more, 7, 0, 1, 8);
    connect(more, &QPushButton::clicked, this, &TfrmColor::moreColors);
}

TfrmColor::~TfrmColor()
{
    // Covers a picker destroyed without finish, for instance together with its parent; OnClose is
    // not called then.
    qApp->removeEventFilter(this);
}

void TfrmColor::Init(TColor defaultColor,
                     TColorDialog *colorDialog,
                     TColor noColor,
                     TColor selected)
{
    m_default = defaultColor;
    // Kept as a plain pointer and not owned, so the dialog must live as long as the picker can
    // open it.
    m_dialog = colorDialog;
    m_noColor = noColor;
    m_selected = selected;
    if (auto *button = findChild<QPushButton *>(QStringLiteral("btnDefault")))
        button->setIcon(swatchIcon(defaultColor, this));
    for (TColorSwatch *swatch : m_swatches)
        swatch->setChecked(swatch->color() == selected);
}

void TfrmColor::PopupAt(const QRect &screenRect)
{
    adjustSize();
    const QSize size = sizeHint();
    QScreen *screen = QGuiApplication::screenAt(screenRect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect avail = screen->availableGeometry();
    // QRect::bottom() is the last row inside the rectangle, so + 1 is the first row below it. A
    // button with top 1000 and height 24 puts the picker at 1024; if 200 rows do not fit there, it
    // moves to 1000 - 200 = 800.
    QPoint at(screenRect.left(), screenRect.bottom() + 1);
    if (at.y() + size.height() > avail.bottom() + 1)
        at.setY(screenRect.top() - size.height());
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires; a picker wider than the screen starts at the left edge.
    at.setX(
        std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - size.width())));
    at.setY(
        std::clamp(at.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - size.height())));
    move(at);
    // The picker has no focus, so Esc and outside clicks are delivered to other widgets; only a
    // filter on the application sees them here.
    qApp->installEventFilter(this);
    show();
}

void TfrmColor::Popup()
{
    const QPoint mouse = QCursor::pos();
    PopupAt(QRect(mouse, QSize(1, 1)));
}

void TfrmColor::ClosePicker()
{
    finish();
}

bool TfrmColor::eventFilter(QObject *watched, QEvent *event)
{
    // While the colour dialog is open, its clicks and its Esc belong to it and must not close the
    // picker.
    if (m_inDialog || m_finished)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Swatches and entries have the picker as their window, so clicks on them pass on to the
        // buttons.
        if (widget && widget->window() != this) {
            finish();
            // The click is not swallowed: it closes the picker and still reaches the widget under
            // the mouse.
            return false;
        }
    } else if (event->type() == QEvent::KeyPress
               && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        finish();
        // Esc is swallowed, so it does not also act on the window that has the focus.
        return true;
    }
    return false;
}

void TfrmColor::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    finish();
}

void TfrmColor::paintEvent(QPaintEvent *)
{
    // a frameless window needs its own edge to stand out from the editor below
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfrmColor::choose(TColor color)
{
    // Stored before finish, because OnClose runs inside it and may ask for the choice.
    m_chosen = true;
    m_chosenColor = color;
    finish();
}

void TfrmColor::moreColors()
{
    std::unique_ptr<TColorDialog> own;
    TColorDialog *dialog = m_dialog;
    if (!dialog) {
        own = std::make_unique<TColorDialog>();
        dialog = own.get();
    }
    // the dialog opens on the colour in effect, or on yellow when there is none
    dialog->Color = (m_selected == m_noColor || m_selected == clNone) ? clYellow : m_selected;
    m_inDialog = true;
    hide();
    // Execute runs a modal loop in which the picker itself can be destroyed; after that no member
    // may be touched.
    const QPointer<TfrmColor> alive(this);
    const bool ok = dialog->Execute(parentWidget());
    if (!alive)
        return;
    m_inDialog = false;
    if (ok)
        choose(dialog->Color);
    else
        finish();
}

void TfrmColor::finish()
{
    if (m_finished)
        return;
    // Set before anything else, so a ClosePicker call from within OnClose returns at once.
    m_finished = true;
    qApp->removeEventFilter(this);
    hide();
    if (OnClose)
        OnClose(*this);
    // Deletion waits for the event loop because finish can run inside a click signal of a child
    // button or inside the event filter.
    deleteLater();
}

} // namespace platform
