/*
 * Runs a four-function calculator as a small state machine fed one character at a time. Button
 * clicks and keys passed on by the edit both end in Input, which edits the display or carries out
 * the pending operation through Calculate. The accumulator holds the left operand, the pending
 * character the operator, and the display text the right operand; a flag tells whether the next
 * digit starts a new number. Close hands the outcome to OnCloseUp, after which the popup may no
 * longer exist.
 */
#include "controls/popups/Calculator.h"

#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"

#include <cmath>

namespace widgets {

using platform::Canvas;
using platform::Rect;

namespace {

// The rows and columns must match the grid used by the AddButton calls in the constructor, because
// the popup's size is computed from them.
constexpr int kRows = 5;
constexpr int kCols = 4;
constexpr int kDisplayHeight = 22;
constexpr int kMargin = 4;
// More digits than a double holds would only show noise.
constexpr std::size_t kMaxEntryDigits = 15;

const char *const kDivisionByZero = "Division durch Null";
// The literal is split because a hex escape takes in all hex digits that follow, and "b" and "e"
// would count as such. The text is Windows-1252, like the rest of the display.
const char *const kOverflow = "\xDC"
                              "berlauf";

std::size_t digitCount(const std::string &text)
{
    // Sign and separator don't count, so "-12,5" has three digits.
    std::size_t n = 0;
    for (char c : text)
        n += c >= '0' && c <= '9';
    return n;
}

} // namespace

TI_CustomCalculator::TI_CustomCalculator(QWidget *owner)
    : TI_ClipPopup(owner)
{
    RegisterAccessibleControls();
    setWindowTitle(QStringLiteral("Rechner"));
    SetOptions(1);
    SetFrameType(2);
    SetAlignment(paBelowRight);
    // The size is set before the buttons are added, since AddButton passes this font on to them.
    Font().setSize(8);
    // The separator comes from the format settings, so it needs a small terminated string to serve
    // as a caption.
    const char sep[2] = {platform::formatSettings().decimalSeparator, 0};
    AddButton("C", 'C', 0, 0, 1, 1);
    AddButton("<", '\b', 1, 0, 1, 1);
    AddButton("/", '/', 2, 0, 1, 1);
    AddButton("*", '*', 3, 0, 1, 1);
    AddButton("7", '7', 0, 1, 1, 1);
    AddButton("8", '8', 1, 1, 1, 1);
    AddButton("9", '9', 2, 1, 1, 1);
    AddButton("-", '-', 3, 1, 1, 1);
    AddButton("4", '4', 0, 2, 1, 1);
    AddButton("5", '5', 1, 2, 1, 1);
    AddButton("6", '6', 2, 2, 1, 1);
    AddButton("+", '+', 3, 2, 1, 1);
    AddButton("1", '1', 0, 3, 1, 1);
    AddButton("2", '2', 1, 3, 1, 1);
    AddButton("3", '3', 2, 3, 1, 1);
    // "=" spans the last two rows and "0" the first two columns, which fills the grid without a
    // hole.
    AddButton("=", '=', 3, 3, 1, 2);
    AddButton("0", '0', 0, 4, 2, 1);
    AddButton(sep, sep[0], 2, 4, 1, 1);
    // The buttons take 4 * 30 + 3 * 2 = 126 pixels across and 5 * 22 + 4 * 2 = 118 down. The three
    // vertical margins lie above the display, between display and buttons, and below the buttons.
    const int w = 2 * (FrameWidth() + kMargin) + kCols * kButtonWidth + (kCols - 1) * kGap;
    const int h = 2 * FrameWidth() + CaptionHeight() + 3 * kMargin + kDisplayHeight
                  + kRows * kButtonHeight + (kRows - 1) * kGap;
    SetPopupRect(0, 0, w, h);
}

TI_CustomCalculator::~TI_CustomCalculator() = default;

void TI_CustomCalculator::AddButton(
    const char *caption, char input, int col, int row, int cols, int rows)
{
    TI_EditButton *b = Buttons().Add();
    b->Name = std::string("Calc") + caption;
    b->SetCaption(caption);
    b->SetFont(Font());
    b->Color = platform::clBtnFace;
    b->SetStyle(0);
    const int left = FrameWidth() + kMargin + col * (kButtonWidth + kGap);
    const int top = FrameWidth() + CaptionHeight() + 2 * kMargin + kDisplayHeight
                    + row * (kButtonHeight + kGap);
    // A button that spans cells also covers the gaps between them: "0" is 2 * 30 + 2 = 62 pixels
    // wide.
    b->SetBounds(left,
                 top,
                 cols * kButtonWidth + (cols - 1) * kGap,
                 rows * kButtonHeight + (rows - 1) * kGap);
    b->OnClick = [this, input](TI_EditButton *) {
        Input(input);
        // the mouse has no Enter key: "=" also takes the result
        if (input == '=' && !m_error)
            Close(true);
    };
}

Rect TI_CustomCalculator::DisplayRect() const
{
    const int left = FrameWidth() + kMargin;
    const int top = FrameWidth() + CaptionHeight() + kMargin;
    return Rect(left, top, width() - left, top + kDisplayHeight);
}

QString TI_CustomCalculator::AccessibleName() const
{
    return windowTitle() + QStringLiteral(": ") + platform::Cp1252::toQString(m_display);
}

// Changes only the text and the error flag. TakeDisplayValue has to follow when the text is to
// become the start of a new calculation.
void TI_CustomCalculator::SetDisplayText(const std::string &text)
{
    m_display = text;
    m_error = false;
    update(DisplayRect().toQRect());
}

void TI_CustomCalculator::TakeDisplayValue()
{
    const std::optional<double> value = platform::TryStrToFloat(m_display);
    if (!value)
        m_display = "0";
    m_error = false;
    // The loaded number counts as finished: the next digit replaces it, and an operator uses it as
    // the left operand.
    m_newEntry = true;
    m_pending = 0;
    m_accumulator = value.value_or(0);
    update(DisplayRect().toQRect());
}

// Drops the calculation so that a following digit starts from scratch. It doesn't repaint; Input
// does that once Calculate has returned.
void TI_CustomCalculator::ShowError(const char *message)
{
    m_display = message;
    m_error = true;
    m_pending = 0;
    m_accumulator = 0;
    m_newEntry = true;
}

bool TI_CustomCalculator::Calculate()
{
    // A display that can't be read as a number counts as 0.
    const double operand = platform::TryStrToFloat(m_display).value_or(0);
    double result = operand;
    switch (m_pending) {
    case '+':
        result = m_accumulator + operand;
        break;
    case '-':
        result = m_accumulator - operand;
        break;
    case '*':
        result = m_accumulator * operand;
        break;
    case '/':
        if (operand == 0) {
            ShowError(kDivisionByZero);
            return false;
        }
        result = m_accumulator / operand;
        break;
    default:
        break;
    }
    // Catches results beyond the range of a double, such as 1e300 * 1e300, before they reach the
    // accumulator.
    if (!std::isfinite(result)) {
        ShowError(kOverflow);
        return false;
    }
    m_accumulator = result;
    m_display = platform::FloatToStr(result);
    return true;
}

bool TI_CustomCalculator::Input(char c)
{
    const char sep = platform::formatSettings().decimalSeparator;
    // Both characters stand for the separator, so the point of a numeric keypad works whichever
    // one the settings use.
    if (c == '.' || c == ',')
        c = sep;
    if (c == 'c')
        c = 'C';
    const bool known = (c >= '0' && c <= '9') || c == sep || c == '+' || c == '-' || c == '*'
                       || c == '/' || c == '=' || c == 'C' || c == '\b';
    if (!known)
        return false;
    if (c == 'C') {
        m_display = "0";
        m_error = false;
        m_pending = 0;
        m_accumulator = 0;
        m_newEntry = true;
    } else if (m_error && (c == '\b' || c == '+' || c == '-' || c == '*' || c == '/' || c == '=')) {
        // an error stands until a new number or clear starts over
    } else if ((c >= '0' && c <= '9') || c == sep) {
        if (m_error) {
            m_error = false;
            m_pending = 0;
            m_accumulator = 0;
        }
        if (m_newEntry) {
            m_display = "0";
            m_newEntry = false;
        }
        if (c == sep) {
            // A second separator in the same number is swallowed. After a new entry the display is
            // "0", so typing the separator first gives "0" followed by it.
            if (m_display.find(sep) == std::string::npos)
                m_display += sep;
        } else if (digitCount(m_display) < kMaxEntryDigits) {
            // A lone zero is replaced, so 0 and 5 give "5", while a zero followed by the separator
            // keeps growing.
            if (m_display == "0")
                m_display = std::string(1, c);
            else
                m_display += c;
        }
    } else if (c == '\b') {
        // Backspace edits only a number being typed; a result or a loaded value stays untouched.
        // Removing the last digit leaves "0", never an empty display.
        if (!m_newEntry) {
            m_display.pop_back();
            if (m_display.empty() || m_display == "-")
                m_display = "0";
        }
    } else if (c == '=') {
        // Without a pending operation the display stays as it is, so pressing "=" again doesn't
        // repeat the last step.
        if (m_pending)
            Calculate();
        m_pending = 0;
        m_newEntry = true;
    } else {
        // an operator: the pending one is carried out first; twice in a row replaces it
        if (m_pending && !m_newEntry) {
            // For 12+3*2= the "*" first turns 12+3 into 15, and "=" then gives 30. After an error
            // the function returns here, so that the new operator doesn't become pending on a
            // dropped calculation.
            if (!Calculate()) {
                update();
                return true;
            }
        } else if (!m_pending) {
            // The first operator of a calculation takes the display as its left operand, be it
            // typed, loaded or the result of "=".
            m_accumulator = platform::TryStrToFloat(m_display).value_or(0);
        }
        m_pending = c;
        m_newEntry = true;
    }
    update();
    return true;
}

// Must be the last thing a caller does with this object. The handler runs from a local copy, so
// the function object survives even if the popup and its member are destroyed meanwhile.
void TI_CustomCalculator::Close(bool accept)
{
    if (OnCloseUp) {
        // the handler may free this popup
        auto close = OnCloseUp;
        close(accept, true);
    } else {
        ClosePopup();
    }
}

bool TI_CustomCalculator::HandleCalcKey(int key, const QString &text)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Input('=');
        // Enter closes the popup even after an error, but then without accepting. The "=" button
        // instead stays open and shows the message.
        Close(!m_error);
        return true;
    case Qt::Key_Escape:
        Close(false);
        return true;
    case Qt::Key_Backspace:
        return Input('\b');
    case Qt::Key_Delete:
        return Input('C');
    default:
        break;
    }
    // Keys that produce no text or several characters are refused, which leaves them to the
    // caller.
    if (text.size() != 1)
        return false;
    const std::string c = platform::Cp1252::fromQString(text);
    return !c.empty() && Input(c.front());
}

void TI_CustomCalculator::PaintFrame(Canvas &canvas)
{
    TI_ClipPopup::PaintFrame(canvas);
    Rect r = DisplayRect();
    canvas.DrawEdge(r, platform::BDR_SUNKENOUTER, platform::BF_RECT);
    r = r.Inflated(-1, -1);
    canvas.brush().Color = platform::clWindow;
    canvas.FillRect(r);
    canvas.font().Assign(Font());
    canvas.font().setSize(10);
    canvas.font().setColor(platform::clWindowText);
    // The text is drawn without a background over the field just filled, and the brush is set to
    // solid again afterwards for whatever is painted next.
    canvas.brush().Style = platform::BrushStyle::Clear;
    Rect text = r.Inflated(-3, 0);
    canvas.DrawText(m_display,
                    text,
                    platform::DT_RIGHT | platform::DT_SINGLELINE | platform::DT_VCENTER
                        | platform::DT_END_ELLIPSIS);
    canvas.brush().Style = platform::BrushStyle::Solid;
}

} // namespace widgets
