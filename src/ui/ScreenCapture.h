#pragma once

#include "platform/desktop/DesktopSnapshot.h"

#include <QDialog>
#include <QImage>
#include <QTimer>

#include <cstdint>
#include <vector>

class QLabel;
class QScrollArea;
class QFrame;

namespace widgets {

class TFlatButton;
class TsCheckBox;
class TWave;

// Whether the desktop can be captured here (not on Wayland or without a display): commands
// that capture are disabled when it cannot.
bool ScreenCaptureAvailable();

// One pixel of the moving selection frame.
struct FramePixel
{
    QPoint point;
    bool red = false;
};
// The frame of the rectangle (x1, y1)-(x2, y2) pixel by pixel: top edge left to right, right
// edge down, bottom edge right to left, left edge up, each without its last point. The dash
// mask starts at `phase` and moves one bit per pixel (a byte; an empty mask starts again at
// 1): five white pixels, then three red ones.
std::vector<FramePixel> CaptureFramePixels(int x1, int y1, int x2, int y2, std::uint8_t phase);
// The phase of the next timer tick: two bits on, 128 again after 0.
std::uint8_t NextDashPhase(std::uint8_t phase);

// The window over the whole desktop on which the user drags the rectangle to capture: it
// shows a frozen picture of the desktop, a cross-hair cursor and a moving dashed frame.
// Releasing the left button after dragging down and to the right closes it with the area
// under the rectangle as Result(); Esc cancels.
class TCaptureRectForm final : public QDialog
{
    Q_OBJECT
public:
    explicit TCaptureRectForm(QWidget *parent = nullptr);
    ~TCaptureRectForm() override;

    bool HasSnapshot() const { return !m_snapshot.image.isNull(); }
    const platform::DesktopSnapshot &Snapshot() const { return m_snapshot; }
    const QImage &Result() const { return m_result; }
    // The drag in client coordinates.
    QRect DragRect() const { return QRect(QPoint(X1, Y1), QPoint(X2, Y2)); }
    // The process-wide phase of the dashes.
    static std::uint8_t DashPhase();
    // The timer's step: the dashes move on.
    void Tick();

    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void UpdateFrame();

    platform::DesktopSnapshot m_snapshot;
    QImage m_result;
    QTimer m_timer;
    bool m_frameShown = false;
};

// Lets the user drag a rectangle over the desktop and returns its picture (null when
// cancelled or when the desktop cannot be captured). With `minimize` the program's windows
// are minimised meanwhile (and restored whatever happens); `delayMs` lets the desktop redraw
// before the snapshot and after the capture.
QImage CaptureScreenRect(bool minimize, bool toClipboard, int delayMs);

inline constexpr const char *FirstDlgHideKey = "ScreenCapture.FirstDlgHide";

// "Fotoapparat": explains the capture, takes pictures with "Auslösen" (F5), shows the last
// one, and puts it on the clipboard with "Fertig" (F3). The caller pastes the clipboard
// when the dialog is accepted.
class TCaptureTheRectDlg final : public QDialog
{
    Q_OBJECT
public:
    explicit TCaptureTheRectDlg(QWidget *parent = nullptr);
    ~TCaptureTheRectDlg() override;

    QScrollArea *ScrollBox1 = nullptr;
    QLabel *HTMLabel1 = nullptr;
    QLabel *Image1 = nullptr;
    QFrame *Panel1 = nullptr;
    QFrame *Panel3 = nullptr;
    TsCheckBox *sCheckBox1 = nullptr;
    TsCheckBox *sCheckBox2 = nullptr;
    TFlatButton *FCancel = nullptr;
    TFlatButton *FGO = nullptr;
    TFlatButton *fok = nullptr;
    TWave *Wave1 = nullptr;
    TWave *Wave2 = nullptr;

    const QImage &Picture() const { return m_picture; }
    void FGOClick();
    void FOkClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void done(int result) override;

private:
    void UpdatePictureCursor();

    QImage m_picture;
    QPoint m_dragStart;
    QPoint m_scrollStart;
    bool m_dragging = false;
    bool m_shownOnce = false;
};

} // namespace widgets
