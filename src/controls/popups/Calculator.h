#pragma once

#include "controls/popups/ClipPopup.h"
#include "ui/Accessibility.h"

#include <functional>
#include <string>

namespace widgets {

// The pocket calculator that drops down from a number edit: a clip popup with a caption bar
// and a double edge, a display and buttons for the digits, the decimal separator, the four
// operations, "=", clear and backspace. Every operation is carried out at once ("12+3*2" is
// (12+3)*2). Its keys come from the edit, which keeps the focus.
class TI_CustomCalculator : public TI_ClipPopup, public AccessibleControl
{
    Q_OBJECT
public:
    explicit TI_CustomCalculator(QWidget *owner);
    ~TI_CustomCalculator() override;

    // The display text (Windows-1252), as shown; an error shows its message here.
    const std::string &DisplayText() const { return m_display; }
    void SetDisplayText(const std::string &text);
    // The last operation failed (division by zero, overflow); the display shows why.
    bool Error() const { return m_error; }
    // The display read as a number becomes the value the next operation works on; a display
    // that is no number starts from 0.
    void TakeDisplayValue();

    // One input of the calculator: '0'..'9', the decimal separator ("," or "."), '+', '-',
    // '*', '/', '=', 'C' (clear) and '\b' (backspace). False for anything else.
    bool Input(char c);
    // The key handling of the open calculator (the edit passes its keys): Enter calculates
    // and accepts, Esc cancels; true when the key meant something to the calculator.
    bool HandleCalcKey(int key, const QString &text);
    // Closes with (Accept, Immediate); the edit sets it to its own CloseUp.
    std::function<void(bool accept, bool immediate)> OnCloseUp;

    QAccessible::Role AccessibleRole() const override { return QAccessible::Grouping; }
    QString AccessibleName() const override;

    static constexpr int kButtonWidth = 30;
    static constexpr int kButtonHeight = 22;
    static constexpr int kGap = 2;

protected:
    void PaintFrame(platform::Canvas &canvas) override;

private:
    void AddButton(const char *caption, char input, int col, int row, int cols, int rows);
    platform::Rect DisplayRect() const;
    // Carries out the pending operation with the displayed number; false on an error.
    bool Calculate();
    void ShowError(const char *message);
    void Close(bool accept);

    std::string m_display = "0";
    double m_accumulator = 0;
    char m_pending = 0;
    bool m_newEntry = true;
    bool m_error = false;
};

} // namespace widgets
