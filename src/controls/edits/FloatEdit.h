#pragma once

#include "controls/edits/ChoiceEdit.h"
#include "controls/edits/FloatDataType.h"
#include "controls/edits/PopupCancel.h"
#include "controls/popups/Calculator.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace widgets {

// The right-aligned number edit for integers, decimal numbers and currency amounts: typed
// characters are filtered by its data type, currency decimals are limited while typing, the
// text is completed to the wanted decimals and reformatted, limits raise events, and its
// button opens a calculator.
class TI_CustomFloatEdit : public TI_CustomChoiceEdit
{
    Q_OBJECT
public:
    explicit TI_CustomFloatEdit(QWidget *parent = nullptr);
    ~TI_CustomFloatEdit() override;

    // The fixed-point text of X for this edit's kind; deInteger gives X rounded.
    virtual void SetFloatText(double x);

    void CloseUp(bool accept, bool immediate) override;
    bool IsMasked() const override;
    void Clear() override;
    bool IsPopupShown() const override { return m_popup.Shown(); }
    void UpdateButton() override;
    void ShowPopup() override;
    void ChoiceButtonClick(TI_EditButton *sender) override;
    void ValidateEdit(bool &error) override;
    // The clipboard's text goes in at the selection (TakeNumberText).
    void MaskedPaste() override;

    TFloatDataType_ &DataType() { return m_dataType; }
    const TFloatDataType_ &DataType() const { return m_dataType; }
    void SetDataType(const TFloatDataType_ &type) { m_dataType.Assign(type); }

    // The number of the normalized text; 0 when it cannot be read.
    double Value() const;
    // X as leaving the edit shows it (SetFloatText: rounded half away from zero to the kind's
    // decimals; not a finite number gives 0), then the limit events as leaving raises them.
    void SetValue(double x);

    // The text completed for the kind (decimals, length); a number the completion refuses is
    // formatted as leaving the edit would, and only a text that is no number gives "0".
    std::string NormalizeText(const std::string &text) const;
    // Trims the text (written back) and tells whether it can be no number of this kind.
    bool IsInvalidText();
    // The leading integer of the text, saturated at the 32-bit range; 0 for deCurrency.
    std::int32_t IntegerValue() const;
    // The number of a valid decimal or currency text; none for an integer edit, an invalid
    // text or one that cannot be read.
    virtual std::optional<double> TextNumber();
    // TextNumber, or 0.
    double FloatValue();
    // Raises OnInvalidValue, OnLimitMin or OnLimitMax; true when the text is invalid or out
    // of the limits.
    bool CheckLimits();
    void SetIntText(std::int64_t n);
    // The text again from its number, in the kind's format (with the limit events).
    void Reformat();

    TI_CustomCalculator *Calculator() const { return m_calculator; }
    bool Typing() const { return m_typing; }

    bool Masked = false;
    double Min = 0;
    double Max = 0;
    bool LimitCheck = false;
    // The longest text typing or a paste into part of the text may make (0: no limit); texts
    // the program or the calculator set, and a paste over the whole text, are never cut.
    int TypingLimit = 0;
    std::function<void(TI_CustomFloatEdit *)> OnInvalidValue;
    std::function<void(TI_CustomFloatEdit *)> OnLimitMin;
    std::function<void(TI_CustomFloatEdit *)> OnLimitMax;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Dropped text and the X11 selection are taken as a paste is.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool DoExit() override;
    // Whether leaving the edit formats its text again (the base: always).
    virtual bool ReformatsOnExit() const { return true; }
    // Shows a text that is formatted already: the change notification does not read it back.
    void ShowFormattedText(const std::string &text);
    std::string FixedText(double x) const;

    // The open and close requests of the calculator.
    void EditPopup(bool open);

private:
    // The character filter of typed text; false when the character is dropped. May empty
    // the text first (a second sign or separator typed over a selection).
    bool FilterChar(char &c);
    // A pasted or dropped text, trimmed, for the LENGTH characters from START: over the whole
    // text its number (TryStrToFormattedFloat) becomes the value, all of it selected, unless an
    // integer edit cannot hold it; over a part it is inserted as typed when the result passes
    // what typing checks. False when refused; the text is then unchanged.
    bool TakeNumberText(const std::string &pasted, int start, int length);
    bool TypedTextFits(const std::string &before,
                       const std::string &typed,
                       const std::string &would) const;
    // Whether the user's number fits the kind: an integer edit holds whole 32-bit numbers.
    bool TakesNumber(double x, bool wholeOnly) const;
    void OnTextChanged();

    TFloatDataType_ m_dataType;
    QPointer<TI_CustomCalculator> m_calculator;
    EditPopupGuard m_popup{this};
    bool m_typing = false;
    bool m_reformatting = false;
    // The selection (start, end) when a drag came in; (-1, -1): none.
    std::pair<int, int> m_dropSelection{-1, -1};
};

// The published number edit.
class TI_FloatEdit : public TI_CustomFloatEdit
{
    Q_OBJECT
public:
    explicit TI_FloatEdit(QWidget *parent = nullptr)
        : TI_CustomFloatEdit(parent)
    {}
};

} // namespace widgets
