#pragma once

#include <QWidget>

#include <optional>

class QDialog;
class QFrame;

namespace widgets {

// Colour kinds of the dimming layer.
enum DimColorKind : int { dimFace = 0, dimBlack = 1, dimRed = 2 };

// The dark layer laid over the main form while a modal dialog is open or a long action runs;
// it fades in and out through the window opacity.
class TDimmedForm final : public QWidget
{
    Q_OBJECT

public:
    // Owner: the main form, so the layer stays with it.
    explicit TDimmedForm(QWidget *owner);

    void SetAlpha(int alpha);
    int Alpha() const { return m_alpha; }
    // Colour, the owner's bounds, then 13 steps of 5 ms from alpha 0 up to 130.
    void FadeIn(int colorKind);
    // From 128 down in steps of 10, then hidden.
    void FadeOut();

    QFrame *HP = nullptr;

private:
    int m_alpha = 0;
};

// Dimming needs window opacity from a compositor and is left out in remote sessions.
bool DimmingUnavailable();
// Tests decide availability themselves; nullopt returns to the detection.
void OverrideDimmingAvailability(std::optional<bool> available);

// The application's main form: its first top-level main window, or none.
QWidget *ApplicationMainForm();

// Nested: the first Begin with a main form lays the layer over it, the End that brings the
// count back to 0 removes it. Both do nothing while dimming is unavailable.
void BeginDimming(int colorKind);
void EndDimming();
int DimmingDepth();
TDimmedForm *CurrentDimForm();

// Shows Form modally under a temporary layer when no Begin is active, dimming is available and
// the main form is visible; otherwise a plain modal show. Returns Form's modal result.
int ShowModalDimmed(QDialog *form, int colorKind);

// Waits without processing events, as the fades do.
void BusyWaitMicroseconds(long long count);

} // namespace widgets
