/*
 * Lets the user cut a picture out of the desktop. The dialog's capture step calls
 * CaptureScreenRect, which can minimise the program's windows, waits, and opens the overlay form;
 * the form freezes the desktop in its constructor, so the windows must be gone before it is
 * created. The dragged area travels back as the form's result and is shown in the dialog, which
 * puts it on the clipboard only when the user confirms. The overlay's dashes run on a process-wide
 * phase that a timer advances and the paint code reads.
 */
#include "ui/ScreenCapture.h"
#include "core/UserMode.h"
#include "platform/paint/Canvas.h"
#include "platform/paint/PaintPump.h"
#include "platform/text/Cp1252.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/Logging.h"
#include "ui/Monitors.h"
#include "ui/SizeGrip.h"
#include "ui/Wave.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace widgets {

using platform::Cp1252;

namespace {

// Each overlay form sets this back to 128 when it is built; from there the value takes 128, 32, 8
// and 2 in turn.
std::uint8_t g_dashPhase = 128;

void Wait(int ms)
{
    if (ms <= 0)
        return;
    // A nested event loop rather than a sleep: windows go on minimising and repainting during the
    // wait. Other events are delivered too, so a window may be closed meanwhile.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Minimises the program's windows for a capture and brings them back as they were.
class MinimizedProgram final
{
public:
    explicit MinimizedProgram(bool minimize)
    {
        if (!minimize)
            return;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = w->windowType();
            if (!w->isVisible() || type == Qt::ToolTip || type == Qt::Popup)
                continue;
            // The state is saved before showMinimized changes it. Hidden windows are passed over
            // above, so the destructor cannot touch one that was not showing.
            m_windows.push_back({w, w->windowState()});
            w->showMinimized();
        }
    }
    ~MinimizedProgram()
    {
        // A window destroyed during the capture has turned its QPointer to null and is passed
        // over.
        for (const auto &[window, state] : m_windows)
            if (window)
                window->setWindowState(state);
    }
    MinimizedProgram(const MinimizedProgram &) = delete;
    MinimizedProgram &operator=(const MinimizedProgram &) = delete;

private:
    std::vector<std::pair<QPointer<QWidget>, Qt::WindowStates>> m_windows;
};

// The cancel button's cross, drawn here rather than shipped.
QImage CancelGlyph()
{
    QImage glyph(16, 16, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
    return glyph;
}

QFont formFont(int pixels)
{
    QFont font(QString::fromLatin1(platform::DefaultFontName));
    font.setPixelSize(pixels);
    return font;
}

// The bytes are Windows-1252 and become a QString through Cp1252::toQString. The literal is split
// after some escapes because a hex escape runs on over any hex digits behind it: \xFC followed
// directly by the c of the next word would be read as one longer number.
const char *const InstructionText
    = "Dieses Programm importiert von Ihnen ausgew\xE4hlte Bildbereiche.<br>Dadurch lassen sich "
      "leicht Produktbilder oder \xE4hnlich aus beliebigen Quellen extrahieren, welches sonst "
      "nicht zug\xE4nglich sind. Dr\xFC"
      "cken Sie <b>Ausl\xF6sen</b>, und ziehen anschlie\xDF"
      "end bei <FONT color=\"#FF0000\">gedr\xFC"
      "ckter linker Maustaste</FONT> ein Rechteck, wenn Sie die <FONT "
      "color=\"#FF0000\">Maustaste loslassen</FONT>, wird der Bildschirmausschnitt "
      "\xFC"
      "bernommen.";

} // namespace

bool ScreenCaptureAvailable()
{
    return platform::snapshotSource().available();
}

std::vector<FramePixel> CaptureFramePixels(int x1, int y1, int x2, int y2, std::uint8_t phase)
{
    std::vector<FramePixel> pixels;
    std::uint8_t mask = phase;
    const auto walk = [&](QPoint from, QPoint to) {
        // Each axis steps by -1, 0 or 1. The loop ends only on meeting the far corner exactly, so
        // an edge must be horizontal or vertical; an edge of no length gives no pixels.
        const QPoint step((to.x() > from.x()) - (to.x() < from.x()),
                          (to.y() > from.y()) - (to.y() < from.y()));
        for (QPoint p = from; p != to; p += step) {
            // From 128 the shift pushes the bit out of the byte and the mask begins again at 1: 1,
            // 2, 4, 8 and 16 give white, 32, 64 and 128 red. The mask is not reset at a corner, so
            // the dashes run on round the frame.
            mask = static_cast<std::uint8_t>(mask << 1);
            if (mask == 0)
                mask = 1;
            pixels.push_back({p, (mask & 0xE0) != 0});
        }
    };
    walk({x1, y1}, {x2, y1});
    walk({x2, y1}, {x2, y2});
    walk({x2, y2}, {x1, y2});
    walk({x1, y2}, {x1, y1});
    return pixels;
}

std::uint8_t NextDashPhase(std::uint8_t phase)
{
    // From 128 the phase goes to 32, 8, 2 and then 0, which becomes 128. Each step moves the
    // dashes two pixels along the walk, and four steps make up the eight-pixel pattern, so the
    // motion has no jump.
    phase = static_cast<std::uint8_t>(phase >> 2);
    return phase == 0 ? 128 : phase;
}

// The snapshot is taken in the initialiser list, before this window is shown, so the overlay does
// not appear in its own picture.
TCaptureRectForm::TCaptureRectForm(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_snapshot(platform::snapshotSource().snapshot())
{
    setObjectName(QStringLiteral("CaptureRectForm"));
    setAccessibleName(QStringLiteral("Bildschirmausschnitt w\u00E4hlen"));
    setCursor(Qt::CrossCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The image counts device pixels and the window logical ones: 3000 pixels at a ratio of 1.5
    // give a window 2000 wide.
    const QSize size
        = m_snapshot.image.isNull()
              ? QSize()
              : (QSizeF(m_snapshot.image.size()) / m_snapshot.image.devicePixelRatio()).toSize();
    if (!size.isEmpty())
        setGeometry(QRect(m_snapshot.origin, size));
    g_dashPhase = 128;
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &TCaptureRectForm::Tick);
    m_timer.start();
}

TCaptureRectForm::~TCaptureRectForm() = default;

std::uint8_t TCaptureRectForm::DashPhase()
{
    return g_dashPhase;
}

void TCaptureRectForm::Tick()
{
    g_dashPhase = NextDashPhase(g_dashPhase);
    UpdateFrame();
}

void TCaptureRectForm::UpdateFrame()
{
    // Only the frame's lines change: the snapshot is repainted under them.
    const QRect frame = DragRect().normalized().adjusted(-1, -1, 1, 1);
    // With X1 at 10 and X2 at 50 the outer box runs from 9 to 51 and the hole from 11 to 49, which
    // leaves two columns on each side. normalized() covers drags to the left or upwards.
    update(QRegion(frame).subtracted(QRegion(frame.adjusted(2, 2, -2, -2))));
}

void TCaptureRectForm::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    if (!m_snapshot.image.isNull()) {
        const qreal ratio = m_snapshot.image.devicePixelRatio();
        // The source rectangle is scaled to device pixels. Drawing the snapshot first also wipes
        // out the frame painted with the previous phase.
        painter.drawImage(QRectF(dirty),
                          m_snapshot.image,
                          QRectF(QPointF(dirty.topLeft()) * ratio, QSizeF(dirty.size()) * ratio));
    }
    if (!m_frameShown)
        return;
    for (const FramePixel &pixel : CaptureFramePixels(X1, Y1, X2, Y2, g_dashPhase)) {
        painter.setPen(pixel.red ? Qt::red : Qt::white);
        painter.drawPoint(pixel.point);
    }
}

void TCaptureRectForm::mousePressEvent(QMouseEvent *event)
{
    // Marks the lines of an earlier drag for repainting before its corners are overwritten; after
    // that their place would be lost.
    UpdateFrame();
    const QPoint at = event->position().toPoint();
    X1 = X2 = at.x();
    Y1 = Y2 = at.y();
    m_frameShown = true;
}

void TCaptureRectForm::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    UpdateFrame();
    const QPoint at = event->position().toPoint();
    X2 = at.x();
    Y2 = at.y();
    UpdateFrame();
}

void TCaptureRectForm::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A plain click, or a drag that ends further up or left, leaves the window open, so the user
    // can drag again.
    if (X1 < X2 && Y1 < Y2) {
        UpdateFrame();
        m_frameShown = false;
        // The frozen picture is what the user saw under the rectangle.
        const qreal ratio = m_snapshot.image.devicePixelRatio();
        // At a ratio of 1.5 a drag from X1 = 100 to X2 = 300 cuts from pixel 150 on, 300 pixels
        // wide.
        const QRect area(QPoint(X1, Y1) * ratio, QSize(X2 - X1, Y2 - Y1) * ratio);
        m_result = m_snapshot.image.copy(area);
        // With a ratio of 1 the picture's size in pixels is also its display size, which FGOClick
        // relies on when it sizes the label.
        m_result.setDevicePixelRatio(1.0);
        m_snapshot.image = m_result;
        accept();
    }
}

void TCaptureRectForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

QImage CaptureScreenRect(bool minimize, bool toClipboard, int delayMs)
{
    QImage picture;
    // Declared before the form and so destroyed after it: the windows come back on each way out,
    // once the overlay is gone.
    const MinimizedProgram minimized(minimize);
    Wait(delayMs);
    TCaptureRectForm form;
    if (!form.HasSnapshot()) {
        qCWarning(lcWidgets) << "screen capture: the desktop cannot be read here";
        return picture;
    }
    if (form.exec() == QDialog::Accepted) {
        Wait(delayMs);
        picture = form.Result();
        if (toClipboard && !picture.isNull())
            QGuiApplication::clipboard()->setImage(picture);
    }
    return picture;
}

TCaptureTheRectDlg::TCaptureTheRectDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CaptureTheRectDlg"));
    setWindowTitle(QStringLiteral("Fotoapparat"));
    setFont(formFont(11));
    setMinimumSize(450, 200);
    resize(450, 297);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The instruction follows the box's width; a picture keeps its own size.
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setBackgroundRole(QPalette::Base);
    QPalette white = ScrollBox1->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Window, Qt::white);
    ScrollBox1->setPalette(white);
    auto *content = new QWidget;
    content->setAutoFillBackground(true);
    content->setPalette(white);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    // Grey through the markup, so a colour scheme applied to the form leaves it grey.
    HTMLabel1 = new QLabel(QStringLiteral("<font color=\"#808080\">")
                               + Cp1252::toQString(InstructionText) + QStringLiteral("</font>"),
                           content);
    contentLayout->addWidget(HTMLabel1);
    contentLayout->addStretch(1);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    HTMLabel1->setTextFormat(Qt::RichText);
    HTMLabel1->setWordWrap(true);
    HTMLabel1->setFont(formFont(13));
    HTMLabel1->setMargin(10);
    // Image1 stays out of the layout, so FGOClick can give it the picture's own size.
    Image1 = new QLabel(content);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAccessibleName(QStringLiteral("Bildschirmausschnitt"));
    Image1->move(8, 4);
    Image1->hide();
    Image1->installEventFilter(this);
    ScrollBox1->setWidget(content);
    layout->addWidget(ScrollBox1, 1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    auto *bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(8, 2, 0, 2);
    auto *checks = new QVBoxLayout;
    checks->setSpacing(2);
    sCheckBox1 = new TsCheckBox(Panel1);
    sCheckBox1->setObjectName(QStringLiteral("sCheckBox1"));
    sCheckBox1->setFont(formFont(12));
    sCheckBox1->setCaption("Vanto-QZ verstecken");
    sCheckBox1->setChecked(true);
    sCheckBox2 = new TsCheckBox(Panel1);
    sCheckBox2->setObjectName(QStringLiteral("sCheckBox2"));
    sCheckBox2->setFont(formFont(12));
    sCheckBox2->setCaption("Dieses Fenster nicht zeigen");
    for (TsCheckBox *box : {sCheckBox1, sCheckBox2}) {
        // The caption is measured in the box's own font, so the font must be set before this. A
        // caption 150 pixels wide gives a box of 174.
        const int width
            = QFontMetrics(box->font()).horizontalAdvance(Cp1252::toQString(box->Caption())) + 24;
        box->setFixedSize(width, 17);
        checks->addWidget(box);
    }
    bottom->addLayout(checks);
    bottom->addStretch(1);

    Panel3 = new QFrame(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedWidth(245);
    auto *buttons = new QHBoxLayout(Panel3);
    buttons->setContentsMargins(4, 4, 16, 4);
    buttons->setSpacing(6);
    FCancel = new TFlatButton(Panel3);
    FCancel->setObjectName(QStringLiteral("FCancel"));
    FCancel->setGlyph(CancelGlyph());
    FCancel->setToolTip(QStringLiteral("ESC"));
    FCancel->setAccessibleName(QStringLiteral("Abbrechen"));
    FCancel->setFixedSize(41, 29);
    FGO = new TFlatButton(Panel3);
    FGO->setObjectName(QStringLiteral("FGO"));
    FGO->setCaption("Ausl\xF6sen");
    FGO->setToolTip(QStringLiteral("F5"));
    FGO->setFixedSize(85, 29);
    fok = new TFlatButton(Panel3);
    fok->setObjectName(QStringLiteral("fok"));
    fok->setCaption("Fertig");
    fok->setToolTip(QStringLiteral("F3"));
    fok->setFixedSize(85, 29);
    fok->setEnabled(false);
    buttons->addWidget(FCancel);
    buttons->addWidget(FGO);
    buttons->addWidget(fok);
    bottom->addWidget(Panel3);
    layout->addWidget(Panel1);

    FCancel->OnClick = [this](TFlatButton *) { reject(); };
    FGO->OnClick = [this](TFlatButton *) { FGOClick(); };
    fok->OnClick = [this](TFlatButton *) { FOkClick(); };

    Wave1 = new TWave(this);
    Wave1->setObjectName(QStringLiteral("Wave1"));
    Wave1->WaveData().SetData(OpenChimeWave().size(), OpenChimeWave().data());
    Wave2 = new TWave(this);
    Wave2->setObjectName(QStringLiteral("Wave2"));
    Wave2->WaveData().SetData(ShutterWave().size(), ShutterWave().data());

    Wave1->Play();
    new TSizeGripXP(Panel3);
    SetupForm(this, true);
    // With a single monitor the box cannot be changed, and FGOClick minimises the windows whatever
    // it says.
    sCheckBox1->setEnabled(MonitorCount() > 1);
    sCheckBox2->setChecked(core::UserModeReadBool(FirstDlgHideKey, false));
}

TCaptureTheRectDlg::~TCaptureTheRectDlg() = default;

void TCaptureTheRectDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window sends another show event, and a capture can minimise this
    // dialog too. Without the flag a checked sCheckBox2 would start the next capture by itself
    // each time.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    PlaceForm(this, false);
    if (!ScreenCaptureAvailable()) {
        // Nothing can be captured here: the caller sees a cancelled dialog.
        qCWarning(lcWidgets) << "screen capture: the desktop cannot be read; dialog cancelled";
        // Deferred so that showing is finished and the event loop runs before the dialog closes.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    if (sCheckBox2->Checked())
        QTimer::singleShot(0, this, [this] { FGO->Click(); });
}

void TCaptureTheRectDlg::FGOClick()
{
    platform::processPaintEvents();
    m_picture = QImage();
    Image1->clear();
    fok->setEnabled(false);
    const bool minimize = sCheckBox1->Checked() || MonitorCount() < 2;
    m_picture = CaptureScreenRect(minimize, false, 100);
    if (!m_picture.isNull()) {
        Image1->setPixmap(QPixmap::fromImage(m_picture));
        Image1->resize(m_picture.size());
        Image1->show();
        // With resizing off the content keeps the size given here, and the box scrolls when it is
        // too small. Image1 sits at (8, 4), so a 640 by 480 picture needs 648 by 484.
        ScrollBox1->setWidgetResizable(false);
        ScrollBox1->widget()->resize(m_picture.width() + 8, m_picture.height() + 4);
    } else {
        Image1->hide();
    }
    Wave2->Play();
    HTMLabel1->hide();
    // Only a picture can be handed on: without one the caller would paste whatever the
    // clipboard held before.
    fok->setEnabled(!m_picture.isNull());
    UpdatePictureCursor();
}

void TCaptureTheRectDlg::FOkClick()
{
    if (!fok->isEnabled() || m_picture.isNull())
        return;
    QGuiApplication::clipboard()->setImage(m_picture);
    accept();
}

void TCaptureTheRectDlg::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F5:
        FGO->Click();
        return;
    case Qt::Key_F3:
        if (fok->isEnabled())
            fok->Click();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TCaptureTheRectDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                m_dragging = true;
                // Global coordinates are needed because Image1 itself moves as the box scrolls;
                // positions within it would shift along and spoil the distance.
                m_dragStart = mouse->globalPosition().toPoint();
                m_scrollStart = QPoint(ScrollBox1->horizontalScrollBar()->value(),
                                       ScrollBox1->verticalScrollBar()->value());
            }
            break;
        case QEvent::MouseMove:
            if (m_dragging && (mouse->buttons() & Qt::LeftButton)) {
                const QPoint moved = mouse->globalPosition().toPoint() - m_dragStart;
                // The picture follows the hand: from a scroll value of 100, moving the mouse 30 to
                // the right gives 70.
                ScrollBox1->horizontalScrollBar()->setValue(m_scrollStart.x() - moved.x());
                ScrollBox1->verticalScrollBar()->setValue(m_scrollStart.y() - moved.y());
            }
            break;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TCaptureTheRectDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    UpdatePictureCursor();
}

void TCaptureTheRectDlg::UpdatePictureCursor()
{
    // A scroll bar's maximum is above 0 only when the content is larger than the view, that is,
    // when dragging can move something.
    const bool scrolls = ScrollBox1->horizontalScrollBar()->maximum() > 0
                         || ScrollBox1->verticalScrollBar()->maximum() > 0;
    Image1->setCursor(scrolls ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TCaptureTheRectDlg::done(int result)
{
    // accept() and reject() both end here, so the choice is saved after a cancel as well.
    core::UserModeWriteBool(FirstDlgHideKey, sCheckBox2->Checked());
    QDialog::done(result);
}

} // namespace widgets
