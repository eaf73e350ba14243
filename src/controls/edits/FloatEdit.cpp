#include "controls/edits/FloatEdit.h"

#include "controls/edits/PopupCancel.h"
#include "controls/popups/Calculator.h"
#include "core/TextUtilsUi.h"
#include "platform/FlagScope.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "platform/text/FormattedNumber.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace widgets {

namespace {

char decimalSeparator()
{
    return platform::formatSettings().decimalSeparator;
}

int currencyDecimals()
{
    return platform::formatSettings().currencyDecimals;
}

// As the class library's Trim: every character up to the blank goes at both ends.
std::string trimmed(const std::string &text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return text.substr(first, last - first);
}

// A pasted text without the blanks, line breaks and no-break spaces around it.
std::string trimmedPaste(const std::string &text)
{
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == '\xA0'; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

bool isBlank(const std::string &text)
{
    return trimmed(text).empty();
}

std::int64_t saturatedRound(double x)
{
    if (!std::isfinite(x))
        return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int64_t>(std::llround(std::clamp(x, lo, hi)));
}

} // namespace

TI_CustomFloatEdit::TI_CustomFloatEdit(QWidget *parent)
    : TI_CustomChoiceEdit(parent)
    , m_dataType(this)
{
    SetAlignment(taRightJustify);
    setAccessibleDescription(QStringLiteral("Zahl; Alt+Pfeil nach unten \u00F6ffnet den Rechner"));
    connect(this, &QLineEdit::textChanged, this, [this] { OnTextChanged(); });
    // the base class laid out its button before this class could choose its glyph
    UpdateEditRect();
}

TI_CustomFloatEdit::~TI_CustomFloatEdit()
{
    HideError();
    m_popup.Stop();
    if (m_calculator) {
        m_calculator->OnCloseUp = nullptr;
        delete m_calculator.data();
    }
}

bool TI_CustomFloatEdit::IsMasked() const
{
    return Masked && CompiledMask().Count() > 0;
}

void TI_CustomFloatEdit::Clear()
{
    const std::string text = Text();
    if (CanEmpty && text.empty())
        return;
    SetText(NormalizeText(text));
}

void TI_CustomFloatEdit::UpdateButton()
{
    if (!Button())
        return;
    Button()->SetGlyph(LoadEditGlyph("I_BTNCALC"));
    SetButtonStyle(esDropDown);
    SetButtonChoiceStyle(btsCustom);
}

std::string TI_CustomFloatEdit::NormalizeText(const std::string &text) const
{
    std::string result = text;
    bool complete = false;
    switch (m_dataType.Kind()) {
    case deFloat:
        complete = CompleteDecimals(result, m_dataType.Precision(), m_dataType.Digits());
        break;
    case deCurrency:
        // Digits counts a currency amount's decimals (typing, formatting), not its length
        complete = CompleteCurrencyDecimals(result, currencyDecimals(), -1);
        break;
    case deInteger:
        complete = IsIntegerWithinLength(result, m_dataType.Digits());
        break;
    }
    if (complete)
        return result;
    // A number the completion refuses (a third decimal, more digits than Digits) is rounded
    // as leaving the edit would show it; only a text that is no number is 0.
    const std::optional<double> number = platform::TryStrToFloat(trimmed(text));
    return m_dataType.Kind() == deInteger ? platform::IntToStr(saturatedRound(number.value_or(0)))
                                          : FixedText(number.value_or(0));
}

double TI_CustomFloatEdit::Value() const
{
    return platform::TryStrToFloat(NormalizeText(Text())).value_or(0);
}

void TI_CustomFloatEdit::SetValue(double x)
{
    {
        // the text is already the formatted one: the change notification formats nothing
        platform::FlagScope writing(m_reformatting);
        SetFloatText(x);
    }
    CheckLimits();
}

bool TI_CustomFloatEdit::IsInvalidText()
{
    const std::string text = trimmed(Text());
    if (text != Text())
        SetText(text);
    if (text.empty() || text == "-")
        return true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!m_dataType.Allows(text[i]))
            return true;
        // a minus leads the number or its exponent ("1,5E-7", as FloatToStr writes it)
        if (text[i] == '-' && i > 0 && text[i - 1] != 'E')
            return true;
    }
    return false;
}

std::int32_t TI_CustomFloatEdit::IntegerValue() const
{
    const std::string text = Text();
    if (text.empty() || m_dataType.Kind() == deCurrency)
        return 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            // the class library's reading: what was read so far, without its sign
            return static_cast<std::int32_t>(
                std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
        }
        value = std::min(limit, value * 10 + (c - '0'));
    }
    if (negative)
        return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

std::optional<double> TI_CustomFloatEdit::TextNumber()
{
    if (m_dataType.Kind() == deInteger || IsInvalidText())
        return std::nullopt;
    return platform::TryStrToFloat(Text());
}

double TI_CustomFloatEdit::FloatValue()
{
    // an unreadable text ("1E", "1EE") counts as 0
    return TextNumber().value_or(0);
}

bool TI_CustomFloatEdit::CheckLimits()
{
    // an amount is invalid when it reads as no number (also "1E", which has only valid
    // characters), so no limit is checked against a 0 it does not stand for
    const bool integer = m_dataType.Kind() == deInteger;
    const std::optional<double> number = integer ? std::nullopt : TextNumber();
    const bool invalid = integer ? IsInvalidText() : !number;
    if (invalid && OnInvalidValue) {
        OnInvalidValue(this);
        return true;
    }
    if (!invalid && LimitCheck) {
        const double v = integer ? IntegerValue() : *number;
        if (v < Min) {
            if (OnLimitMin)
                OnLimitMin(this);
            return true;
        }
        if (v > Max) {
            if (OnLimitMax)
                OnLimitMax(this);
            return true;
        }
        return false;
    }
    return invalid;
}

std::string TI_CustomFloatEdit::FixedText(double x) const
{
    if (!std::isfinite(x))
        x = 0;
    if (m_dataType.Kind() == deCurrency)
        return platform::FloatToStrF(x, currencyDecimals());
    // the data type's Precision is its number of decimals; below 0 none are fixed
    if (m_dataType.Precision() < 0)
        return platform::FloatToStr(x);
    return platform::FloatToStrF(x, m_dataType.Precision());
}

void TI_CustomFloatEdit::SetIntText(std::int64_t n)
{
    if (m_dataType.Kind() == deInteger)
        SetText(platform::IntToStr(n));
    else
        SetText(FixedText(static_cast<double>(n)));
}

void TI_CustomFloatEdit::SetFloatText(double x)
{
    if (m_dataType.Kind() == deInteger)
        SetIntText(saturatedRound(x));
    else
        SetText(FixedText(x));
}

void TI_CustomFloatEdit::Reformat()
{
    if (m_reformatting)
        return;
    platform::FlagScope reformatting(m_reformatting);
    CheckLimits();
    if (m_dataType.Kind() == deInteger)
        SetIntText(IntegerValue());
    else
        SetFloatText(FloatValue());
    if (isVisible())
        repaint();
}

void TI_CustomFloatEdit::OnTextChanged()
{
    // texts set by the program before the user's first key are shown formatted at once
    if (!m_typing && !m_reformatting)
        Reformat();
}

bool TI_CustomFloatEdit::DoExit()
{
    if (!TI_CustomChoiceEdit::DoExit())
        return false;
    if (ReformatsOnExit())
        Reformat();
    return true;
}

void TI_CustomFloatEdit::ShowFormattedText(const std::string &text)
{
    platform::FlagScope showing(m_reformatting);
    SetText(text);
}

void TI_CustomFloatEdit::ValidateEdit(bool &error)
{
    if (!error && CanModify()) {
        std::string text = Text();
        bool fits = true;
        if (!isBlank(text) && IsMasked()) {
            std::string probe = text;
            int literals = 0;
            int position = 0;
            fits = MatchEditMask(probe, CompiledMask(), false, literals, true, position) >= 0;
        }
        if (!fits) {
            bool ok = false;
            int code = 0;
            switch (m_dataType.Kind()) {
            case deFloat:
                ok = CompleteDecimals(text, m_dataType.Precision(), m_dataType.Digits());
                code = ecInvalidNumber;
                break;
            case deCurrency:
                ok = CompleteCurrencyDecimals(text, currencyDecimals(), -1);
                code = ecInvalidCurrency;
                break;
            case deInteger:
                ok = IsIntegerWithinLength(text, m_dataType.Digits());
                code = ecInvalidInteger;
                break;
            }
            if (!ok) {
                error = true;
                ErrorCode = code;
            } else if (text != Text()) {
                SetText(text);
            }
        }
        // An amount the user sees is never turned into 0 on the way out without a word.
        if (!error && m_dataType.Kind() != deInteger && !isBlank(Text()) && !TextNumber()) {
            error = true;
            ErrorCode = m_dataType.Kind() == deCurrency ? ecInvalidCurrency : ecInvalidNumber;
        }
    }
    TI_CustomChoiceEdit::ValidateEdit(error);
}

void TI_CustomFloatEdit::MaskedPaste()
{
    if (isReadOnly())
        return;
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int length = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
    if (!TakeNumberText(
            platform::Cp1252::fromQString(QApplication::clipboard()->text()), start, length))
        QApplication::beep();
}

bool TI_CustomFloatEdit::TakeNumberText(const std::string &pasted, int start, int length)
{
    // a spreadsheet cell arrives with its line break, a web page's amount with no-break spaces
    const std::string text = trimmedPaste(pasted);
    if (text.empty())
        return false;
    const std::string now = Text();
    if (start <= 0 && static_cast<std::size_t>(start + length) >= now.size()) {
        // the whole text replaced: the pasted number is the value, as the program sets one
        const std::optional<double> value = platform::TryStrToFormattedFloat(text);
        // a fraction has no place in an integer edit, as its separator cannot be typed there
        if (!value || !TakesNumber(*value, true))
            return false;
        SetValue(*value);
        selectAll();
        return true;
    }
    std::string piece = text;
    const char thousands = platform::formatSettings().thousandSeparator;
    if (piece.find(thousands) != std::string::npos && platform::TryStrToFormattedFloat(piece))
        piece.erase(std::remove(piece.begin(), piece.end(), thousands), piece.end());
    for (char &c : piece)
        c = platform::Cp1252::upper(c);
    const std::size_t at = std::min(static_cast<std::size_t>(std::max(start, 0)), now.size());
    const std::string would
        = now.substr(0, at) + piece + now.substr(std::min(now.size(), at + std::max(length, 0)));
    if (!TypedTextFits(now, piece, would))
        return false;
    setSelection(static_cast<int>(at), std::max(length, 0));
    insert(platform::Cp1252::toQString(piece));
    return true;
}

bool TI_CustomFloatEdit::TakesNumber(double x, bool wholeOnly) const
{
    if (m_dataType.Kind() != deInteger)
        return true;
    // more would come back as the 32-bit limit, a number the user never gave
    return (!wholeOnly || x == std::trunc(x)) && x >= std::numeric_limits<std::int32_t>::min()
           && x <= std::numeric_limits<std::int32_t>::max();
}

bool TI_CustomFloatEdit::TypedTextFits(const std::string &before,
                                       const std::string &typed,
                                       const std::string &would) const
{
    // what typing refuses: characters beside the kind's, a minus after the start or twice,
    // a second decimal separator, too many currency decimals, a text grown past the limit
    for (const char c : typed)
        if (!m_dataType.Allows(c))
            return false;
    const std::size_t minus = would.find('-');
    if (minus != std::string::npos && (minus > 0 || would.find('-', 1) != std::string::npos))
        return false;
    const char sep = decimalSeparator();
    const std::size_t at = would.find(sep);
    if (at != std::string::npos && would.find(sep, at + 1) != std::string::npos)
        return false;
    if (m_dataType.Kind() == deCurrency && at != std::string::npos) {
        const int digits = m_dataType.Digits();
        const int allowed = digits >= 0 ? digits : currencyDecimals();
        if (static_cast<int>(would.size() - at - 1) > allowed)
            return false;
    }
    return TypingLimit <= 0 || would.size() <= before.size()
           || static_cast<int>(would.size()) <= TypingLimit;
}

void TI_CustomFloatEdit::dragEnterEvent(QDragEnterEvent *e)
{
    // the drag's caret takes the selection away: the drop must still know it
    m_dropSelection
        = hasSelectedText() ? std::pair(selectionStart(), selectionEnd()) : std::pair(-1, -1);
    TI_CustomChoiceEdit::dragEnterEvent(e);
}

void TI_CustomFloatEdit::dropEvent(QDropEvent *e)
{
    const auto [selStart, selEnd] = std::exchange(m_dropSelection, std::pair(-1, -1));
    if (isReadOnly() || !e->mimeData()->hasText()) {
        e->ignore();
        return;
    }
    // dropped on the selection it replaces it, elsewhere it goes in where it was dropped
    const int position = cursorPositionAt(e->position().toPoint());
    int start = position;
    int length = 0;
    if (selStart >= 0 && position >= selStart && position <= selEnd) {
        start = selStart;
        length = selEnd - selStart;
    }
    // a copy, never a move: the source keeps its text
    if (TakeNumberText(platform::Cp1252::fromQString(e->mimeData()->text()), start, length)) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void TI_CustomFloatEdit::mouseReleaseEvent(QMouseEvent *e)
{
    QClipboard *clipboard = QApplication::clipboard();
    if (e->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        // the X11 selection pasted with the middle button is a paste where it was clicked
        if (!isReadOnly()
            && !TakeNumberText(
                platform::Cp1252::fromQString(clipboard->text(QClipboard::Selection)),
                cursorPositionAt(e->position().toPoint()),
                0))
            QApplication::beep();
        e->accept();
        return;
    }
    TI_CustomChoiceEdit::mouseReleaseEvent(e);
}

bool TI_CustomFloatEdit::FilterChar(char &c)
{
    c = platform::Cp1252::upper(c);
    const std::string text = Text();
    const char sep = decimalSeparator();
    if (c == '-') {
        // a minus can only be typed at the start
        if (text.find('-') != std::string::npos) {
            if (!hasSelectedText())
                return false;
            SetText(std::string());
        }
        if (!hasSelectedText() && cursorPosition() > 0)
            return false;
    } else if (c == sep && text.find(sep) != std::string::npos) {
        if (!hasSelectedText())
            return false;
        SetText(std::string());
    }
    if (!m_dataType.Allows(c))
        return false;
    const std::string now = Text();
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int length = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
    const std::string would = now.substr(0, static_cast<std::size_t>(start)) + c
                              + now.substr(static_cast<std::size_t>(start + length));
    // the limit stops growing only: an amount longer than it can still be corrected
    if (TypingLimit > 0 && would.size() > now.size()
        && static_cast<int>(would.size()) > TypingLimit)
        return false;
    if (m_dataType.Kind() == deCurrency && static_cast<unsigned char>(c) > ' ') {
        const std::size_t at = would.find(sep);
        if (at != std::string::npos) {
            const int digits = m_dataType.Digits();
            const int allowed = digits >= 0 ? digits : currencyDecimals();
            if (static_cast<int>(would.size() - at - 1) > allowed)
                return false;
        }
    }
    return true;
}

void TI_CustomFloatEdit::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    const QString typed = e->text();
    const bool control = mods & (Qt::ControlModifier | Qt::MetaModifier);
    const bool printable
        = !control && typed.size() == 1 && typed[0].unicode() > 31 && typed[0].unicode() != 127;
    if (m_popup.Shown() && m_calculator) {
        m_typing = true;
        int k = key;
        if (OnKeyDown)
            OnKeyDown(this, k, mods);
        QPointer<TI_CustomFloatEdit> self(this);
        if (k != 0 && m_calculator)
            m_calculator->HandleCalcKey(k, typed);
        e->accept();
        if (!self || !PassKeysWithPopup || !printable)
            return;
    } else if (key == Qt::Key_Down && (mods & Qt::AltModifier)) {
        m_typing = true;
        int k = key;
        if (OnKeyDown)
            OnKeyDown(this, k, mods);
        if (k != 0)
            PressDropDown();
        e->accept();
        return;
    }
    m_typing = true;
    if (e->matches(QKeySequence::Paste)) {
        MaskedPaste();
        e->accept();
        return;
    }
    if (!printable) {
        // Enter, Escape and the edit's own keys; Ctrl+C, Ctrl+V and Ctrl+X unchanged
        TI_CustomChoiceEdit::keyPressEvent(e);
        return;
    }
    const std::string asTyped = platform::Cp1252::fromQString(typed);
    char c = asTyped.empty() ? '\0' : asTyped.front();
    if (!FilterChar(c)) {
        e->accept();
        return;
    }
    if (c == asTyped.front()) {
        TI_CustomChoiceEdit::keyPressEvent(e);
        return;
    }
    QKeyEvent upper(e->type(), key, mods, platform::Cp1252::toQString(std::string(1, c)));
    TI_CustomChoiceEdit::keyPressEvent(&upper);
    e->setAccepted(upper.isAccepted());
}

void TI_CustomFloatEdit::ChoiceButtonClick(TI_EditButton *sender)
{
    m_popup.ButtonClick(sender, [this](bool open) { EditPopup(open); });
}

void TI_CustomFloatEdit::ShowPopup()
{
    if (m_calculator)
        m_calculator->Popup();
}

void TI_CustomFloatEdit::EditPopup(bool open)
{
    if (open) {
        // a right-click just made (its menu) is no request for the calculator
        if (!m_popup.MayOpen())
            return;
        auto *calculator = new TI_CustomCalculator(this);
        calculator->OnCloseUp = [this](bool accept, bool immediate) { CloseUp(accept, immediate); };
        const std::string text = Text();
        if (IsNumberText(text))
            calculator->SetDisplayText(text);
        else if (const std::optional<double> shown = TextNumber())
            // a text grouped by a display mask ("1.234,50") stands for a number too
            calculator->SetDisplayText(platform::FloatToStr(*shown));
        calculator->TakeDisplayValue();
        m_calculator = calculator;
        ShowPopup();
        m_popup.Opened(calculator);
        return;
    }
    if (!m_popup.Closing())
        return;
    // it may be the caller (a click on its "=" button)
    EditPopupGuard::Release(m_calculator, &TI_CustomCalculator::OnCloseUp);
}

void TI_CustomFloatEdit::CloseUp(bool accept, bool immediate)
{
    if (accept && m_calculator) {
        // an Enter that reached the edit's owner first (a grid's cell) still calculates:
        // "12+3*2" gives 30, not the 2 on the display
        m_calculator->Input('=');
        const std::optional<double> value = platform::TryStrToFloat(m_calculator->DisplayText());
        if (!m_calculator->Error() && value) {
            if (TakesNumber(*value, false)) {
                SetValue(*value);
                selectAll();
            } else {
                QApplication::beep();
            }
        }
    }
    TI_CustomChoiceEdit::CloseUp(accept, immediate);
}

bool TI_CustomFloatEdit::event(QEvent *e)
{
    if (m_popup.HandleEvent(e, [this](bool open) { EditPopup(open); }))
        return true;
    return TI_CustomChoiceEdit::event(e);
}

} // namespace widgets
