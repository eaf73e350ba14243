/*
 * Keeps one floating progress window for the whole program and drives it through free functions.
 * ShowProgress creates it when needed and sets text and range, UpdateProgress moves the bar, and
 * HideProgress destroys it. They share g_percenter without a lock, so they belong on the GUI
 * thread. Showing and updating repaint at once, so progress is visible even while the caller does
 * not return to the event loop.
 */
#include "ui/ProgressWindow.h"

#include "platform/paint/Canvas.h"
#include "platform/text/Cp1252.h"
#include "ui/Monitors.h"
#include "ui/SystemColors.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <memory>

namespace widgets {

namespace {

// The filled part of the bar.
constexpr platform::TColor kBarColor = 13303807; // $CAFFFF, BGR

// Sole owner of the window; null while no progress is shown.
std::unique_ptr<TFPercenter> g_percenter;

} // namespace

TFPercenter::TFPercenter(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FPercenter"));
    setWindowTitle(QStringLiteral("Fortschritt.."));
    QFont f(QString::fromLatin1(platform::DefaultFontName));
    f.setPixelSize(11);
    setFont(f);
    // The 3-pixel border in $FF8080 around a white panel.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, platform::toQColor(0xFF8080));
    setPalette(pal);
    setFixedSize(317, 53);
    auto *panel = new QFrame(this);
    // The window's 317x53 less 3 pixels on each side leaves 311x47.
    panel->setGeometry(3, 3, 311, 47);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    HTMLabel1 = new QLabel(panel);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    HTMLabel1->setTextFormat(Qt::RichText);
    HTMLabel1->setWordWrap(false);
    // Positions are relative to the panel, which itself sits at (3, 3); hence the 3 taken off each
    // window coordinate.
    HTMLabel1->setGeometry(8 - 3, 4 - 3, 301, 17);
    FlatProgressBar = new QProgressBar(panel);
    FlatProgressBar->setObjectName(QStringLiteral("FlatProgressBar"));
    FlatProgressBar->setGeometry(8 - 3, 26 - 3, 300, 21);
    FlatProgressBar->setRange(0, 100);
    FlatProgressBar->setTextVisible(false);
    QPalette bar = FlatProgressBar->palette();
    bar.setColor(QPalette::Highlight, platform::toQColor(kBarColor));
    FlatProgressBar->setPalette(bar);
    // Centred on the monitor the user works on; it never takes the focus from the working form.
    setAttribute(Qt::WA_ShowWithoutActivating);
    SetFormPosition(this, FormPosition::ScreenCenter);
    PlaceForm(this, true);
}

void ShowProgress(const std::string &msg, int min, int max, int position)
{
    if (!g_percenter)
        g_percenter = std::make_unique<TFPercenter>();
    g_percenter->HTMLabel1->setText(platform::Cp1252::toQString(msg));
    QProgressBar *bar = g_percenter->FlatProgressBar;
    // With min 0, max 50 and position 0 the bar runs from 1 to 50 and stands at 1. The bar keeps
    // its two ends in order itself, so the clamp below reads them back instead of using the
    // arguments.
    bar->setMinimum(std::max(1, min));
    bar->setMaximum(std::max(1, max));
    bar->setValue(std::clamp(std::max(1, position), bar->minimum(), bar->maximum()));
    g_percenter->setWindowOpacity(230 / 255.0);
    g_percenter->show();
    g_percenter->repaint();
}

void UpdateProgress(const std::string &msg, int position)
{
    if (!g_percenter)
        return;
    if (!msg.empty())
        g_percenter->HTMLabel1->setText(platform::Cp1252::toQString(msg));
    // The bar keeps its old value for one outside its range; the suite's bar stops at the end.
    QProgressBar *bar = g_percenter->FlatProgressBar;
    // On a range of 1 to 100, position 120 shows as 100 and 0 as 1.
    bar->setValue(std::clamp(std::max(1, position), bar->minimum(), bar->maximum()));
    g_percenter->repaint();
}

int HideProgress()
{
    // Does nothing when no window exists, so an extra call does no harm.
    g_percenter.reset();
    return 0;
}

TFPercenter *ProgressWindow()
{
    // The caller does not own the pointer, and it dangles after HideProgress.
    return g_percenter.get();
}

} // namespace widgets
