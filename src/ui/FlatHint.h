#pragma once

#include "controls/popups/MessageWindow.h"
#include "platform/paint/CanvasColors.h"

#include <QPointer>
#include <QTimer>

#include <string>

namespace widgets {

// The hint window of a form: instead of Qt's tool tip, the hints of the form's controls show
// in a framed window with a coloured arrow strip on its left, wrapped at MaxHintWidth pixels.
// It serves every widget whose window is its form; widgets of other windows keep Qt's tool
// tip. A control's hint is its toolTip (or its nearest parent's on the form).
class TFlatHint final : public TI_MessageWindow
{
    Q_OBJECT

public:
    explicit TFlatHint(QWidget *form);
    ~TFlatHint() override;

    platform::TColor ColorBorder = 16744576;
    platform::TColor ColorArrowBackground = 16744576;
    platform::TColor ColorArrow = platform::clWhite;
    platform::TColor ColorBackground = platform::clInfoBk;
    int MaxHintWidth = 600;
    // The width of the arrow strip and the text's distance from the frame.
    static constexpr int ArrowWidth = 14;
    static constexpr int TextMargin = 4;

    // Shows `text` (Windows-1252) with the window's top left at `globalPos`.
    void ActivateHint(const QPoint &globalPos, const std::string &text);
    void HideHint();
    // The widget whose hint is shown; none while hidden.
    QWidget *HintControl() const { return m_control; }
    // The text rectangle's size for a text: wrapped at MaxHintWidth.
    QSize TextSize(const std::string &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool ShowHintFor(QWidget *widget, const QPoint &globalPos);

    QPointer<QWidget> m_form;
    QPointer<QWidget> m_control;
    QTimer m_hideTimer;
};

} // namespace widgets
