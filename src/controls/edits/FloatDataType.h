#pragma once

#include "controls/edits/EditTools.h"

#include <bitset>
#include <string>

namespace widgets {

class TI_CustomMaskEdit;

// The data type of one number edit: its kind, the characters that may be typed, the decimals
// (Precision) and the length (Digits), and the edit mask generated from them.
class TFloatDataType_
{
public:
    explicit TFloatDataType_(TI_CustomMaskEdit *edit = nullptr);

    TEditDataType_ Kind() const { return m_kind; }
    void SetKind(TEditDataType_ kind);
    int Precision() const { return m_precision; }
    void SetPrecision(int value);
    int Digits() const { return m_digits; }
    void SetDigits(int value);
    bool Allows(char c) const { return m_allowed.test(static_cast<unsigned char>(c)); }
    // Kind, Precision and Digits; the allowed characters stay this type's own.
    void Assign(const TFloatDataType_ &source);
    // Sets the edit's mask to MaskText().
    void UpdateMask();
    // "9{n}" for Digits alone, "9{n}!(.,s)s9{p}" with decimals, empty without Digits; a
    // currency amount's Digits are its decimals.
    std::string MaskText() const;

private:
    void AllowNumberChars(bool withSeparator);

    TI_CustomMaskEdit *m_edit;
    TEditDataType_ m_kind = deFloat;
    int m_precision = -1;
    int m_digits = -1;
    std::bitset<256> m_allowed;
};

} // namespace widgets
