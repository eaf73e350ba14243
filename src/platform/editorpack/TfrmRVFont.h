#pragma once

#include "platform/paint/CanvasColors.h"

#include <QDialog>

#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace platform {

class TColorCombo;
class TColorDialog;
class TRvSpinEdit;

// The properties of the font dialog; a set bit in ValidProperties means one value over the
// whole selection going in, and a value the user left set coming out.
enum TRVFontProperty : unsigned {
    rvfpFontName = 0x0001,
    rvfpSize = 0x0002,
    rvfpCharset = 0x0004,
    rvfpBold = 0x0008,
    rvfpItalic = 0x0010,
    rvfpUnderline = 0x0020,
    rvfpStrikeout = 0x0040,
    rvfpOverline = 0x0080,
    rvfpAllCaps = 0x0100,
    rvfpVShift = 0x0200,
    rvfpColor = 0x0400,
    rvfpCharScale = 0x0800,
    rvfpCharSpacing = 0x1000,
};

struct TRVFontDialogValues
{
    unsigned ValidProperties = 0;
    std::string FontName;
    int Size = 10;
    int Charset = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikeout = false;
    bool Overline = false;
    bool AllCaps = false;
    int VShift = 0;
    TColor Color = clWindowText;
    int CharScale = 100;
    int CharSpacing = 0;
};

// The extended font dialog: font, size, character set, effects, vertical shift, colour,
// character scale and spacing over a selection that may mix them. A mixed property shows grey
// or empty and, left so, is reported as not set.
class TfrmRVFont final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRVFont(QWidget *parent = nullptr);

    void SetColorDialog(TColorDialog *dialog);
    // Fills the controls; those whose bit is clear stay indeterminate.
    void SetValues(const TRVFontDialogValues &values);
    // Reads the controls back: only what is not indeterminate is set.
    TRVFontDialogValues Values() const;
    // The sample shows the text up to its first line break (Windows-1252).
    void SetSampleText(const std::string &text);

    QComboBox *cmbFont;
    QComboBox *cmbSize;
    QComboBox *cmbCharset;
    QCheckBox *cbB;
    QCheckBox *cbI;
    QCheckBox *cbU;
    QCheckBox *cbS;
    QCheckBox *cbO;
    QCheckBox *cbAC;
    TRvSpinEdit *seShift;
    QRadioButton *rbUp;
    QRadioButton *rbDown;
    TColorCombo *cmbColor;
    TRvSpinEdit *seCharScale;
    TRvSpinEdit *seSpacing;
    QRadioButton *rbExp;
    QRadioButton *rbCond;
    QLabel *lblSample;

private:
    void updateSample();
};

} // namespace platform
