/*
 * Shows the character properties of a selection in controls that can each be in a "no single
 * value" state, and reads them back with one validity bit per property. SetValues turns a clear
 * bit into a grey, empty or indeterminate control, and Values turns such a control back into a
 * clear bit, so untouched mixed properties pass through unset. Signed shift and spacing are split
 * into a magnitude and a pair of direction buttons and joined again on reading. Changes to the
 * font name, size, colour and most effects also redraw a sample label, which has no influence on
 * the values returned.
 */
#include "platform/editorpack/TfrmRVFont.h"

#include "platform/editorpack/FormParts.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/editorpack/TColorCombo.h"
#include "platform/editorpack/TRvSpinEdit.h"
#include "platform/text/Cp1252.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <array>
#include <cstdlib>

namespace platform {

namespace {

// Pairs a stored character set number with the message that captions it in the list.
struct Charset
{
    int value;
    int message;
};

// The numbers become the item data of cmbCharset, so rows can be reordered without changing what
// is stored. A number that is not listed here selects no row in SetValues, and Values then reports
// the character set as not set.
constexpr std::array<Charset, 12> Charsets = {{
    {0, rvam::CharsetWestern},
    {1, rvam::CharsetDefault},
    {2, rvam::CharsetSymbol},
    {128, rvam::CharsetJapanese},
    {161, rvam::CharsetGreek},
    {162, rvam::CharsetTurkish},
    {177, rvam::CharsetHebrew},
    {178, rvam::CharsetArabic},
    {186, rvam::CharsetBaltic},
    {204, rvam::CharsetCyrillic},
    {222, rvam::CharsetThai},
    {238, rvam::CharsetCentralEuropean},
}};

QCheckBox *effect(int message, const char *name, QWidget *parent)
{
    auto *box = new QCheckBox(RvaQText(message), parent);
    box->setObjectName(QLatin1String(name));
    // The third state stands for a selection that mixes the effect. It is also open to the user,
    // who can click back to it to leave the effect alone.
    box->setTristate(true);
    return box;
}

TRvSpinEdit *spin(const char *name, int minimum, int maximum, QWidget *parent)
{
    auto *edit = new TRvSpinEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setRange(minimum, maximum);
    return edit;
}

QRadioButton *radio(int message, const char *name, QWidget *parent)
{
    auto *button = new QRadioButton(RvaQText(message), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// An invalid property wins over its value: valid false gives the grey state even when value is
// true. Callers pass a masked bit, and any nonzero result converts to true.
void setCheck(QCheckBox *box, bool valid, bool value)
{
    box->setCheckState(!valid ? Qt::PartiallyChecked : value ? Qt::Checked : Qt::Unchecked);
}

} // namespace

TfrmRVFont::TfrmRVFont(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRVFont"));
    setWindowTitle(RvaQText(rvam::FontTitle));

    cmbFont = new QComboBox(this);
    cmbFont->setObjectName(QStringLiteral("cmbFont"));
    cmbFont->setEditable(true);
    // Text typed by the user stays in the edit field and is not added to the list.
    cmbFont->setInsertPolicy(QComboBox::NoInsert);
    cmbFont->addItems(QFontDatabase::families());
    cmbFont->setMinimumContentsLength(20);
    // Sizes the box by the 20 characters set above instead of by the longest installed family
    // name.
    cmbFont->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    cmbSize = new QComboBox(this);
    cmbSize->setObjectName(QStringLiteral("cmbSize"));
    cmbSize->setEditable(true);
    cmbSize->setInsertPolicy(QComboBox::NoInsert);
    // These are suggestions; the box is editable, so other sizes can be typed.
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        cmbSize->addItem(QString::number(size));

    cmbCharset = new QComboBox(this);
    cmbCharset->setObjectName(QStringLiteral("cmbCharset"));
    for (const Charset &charset : Charsets)
        cmbCharset->addItem(RvaQText(charset.message), charset.value);

    cmbColor = new TColorCombo(clWindowText, this);
    cmbColor->setObjectName(QStringLiteral("cmbColor"));

    auto *fontBox = new QGridLayout;
    fontBox->addWidget(buddyLabel(rvam::FontName, cmbFont, this), 0, 0);
    fontBox->addWidget(cmbFont, 1, 0);
    fontBox->addWidget(buddyLabel(rvam::FontSize, cmbSize, this), 0, 1);
    fontBox->addWidget(cmbSize, 1, 1);
    fontBox->addWidget(buddyLabel(rvam::FontCharset, cmbCharset, this), 2, 0);
    fontBox->addWidget(cmbCharset, 3, 0);
    fontBox->addWidget(buddyLabel(rvam::FontColor, cmbColor, this), 2, 1);
    fontBox->addWidget(cmbColor, 3, 1);

    auto *effects = new QGroupBox(RvaQText(rvam::FontEffects), this);
    cbB = effect(rvam::FontBold, "cbB", effects);
    cbI = effect(rvam::FontItalic, "cbI", effects);
    cbU = effect(rvam::FontUnderline, "cbU", effects);
    cbS = effect(rvam::FontStrikeout, "cbS", effects);
    cbO = effect(rvam::FontOverline, "cbO", effects);
    cbAC = effect(rvam::FontAllCaps, "cbAC", effects);
    auto *effectGrid = new QGridLayout(effects);
    effectGrid->addWidget(cbB, 0, 0);
    effectGrid->addWidget(cbI, 1, 0);
    effectGrid->addWidget(cbU, 2, 0);
    effectGrid->addWidget(cbS, 0, 1);
    effectGrid->addWidget(cbO, 1, 1);
    effectGrid->addWidget(cbAC, 2, 1);

    // Holds the magnitude alone; the direction comes from rbUp and rbDown.
    seShift = spin("seShift", 0, 100, this);
    seShift->setUnit(QStringLiteral(" %"));
    rbUp = radio(rvam::FontShiftUp, "rbUp", this);
    rbDown = radio(rvam::FontShiftDown, "rbDown", this);
    // Radio buttons under one parent exclude each other as a single set. Separate groups let the
    // shift direction and the spacing direction each keep their own checked button.
    auto *shiftGroup = new QButtonGroup(this);
    shiftGroup->addButton(rbUp);
    shiftGroup->addButton(rbDown);
    rbUp->setChecked(true);

    seCharScale = spin("seCharScale", 1, 800, this);
    seCharScale->setUnit(QStringLiteral(" %"));
    // 100 per cent is the unscaled width and matches the default in TRVFontDialogValues.
    seCharScale->SetValue(100);

    seSpacing = spin("seSpacing", 0, 100, this);
    rbExp = radio(rvam::FontExpanded, "rbExp", this);
    rbCond = radio(rvam::FontCondensed, "rbCond", this);
    auto *spacingGroup = new QButtonGroup(this);
    spacingGroup->addButton(rbExp);
    spacingGroup->addButton(rbCond);
    rbExp->setChecked(true);

    auto *position = new QGridLayout;
    position->addWidget(buddyLabel(rvam::FontShift, seShift, this), 0, 0);
    position->addWidget(seShift, 0, 1);
    position->addWidget(rbUp, 0, 2);
    position->addWidget(rbDown, 0, 3);
    position->addWidget(buddyLabel(rvam::FontSpacing, seSpacing, this), 1, 0);
    position->addWidget(seSpacing, 1, 1);
    position->addWidget(rbExp, 1, 2);
    position->addWidget(rbCond, 1, 3);
    position->addWidget(buddyLabel(rvam::FontScale, seCharScale, this), 2, 0);
    position->addWidget(seCharScale, 2, 1);
    position->setColumnStretch(4, 1);

    auto *sampleBox = new QGroupBox(RvaQText(rvam::Sample), this);
    lblSample = new QLabel(sampleBox);
    lblSample->setObjectName(QStringLiteral("lblSample"));
    lblSample->setAlignment(Qt::AlignCenter);
    lblSample->setMinimumHeight(48);
    lblSample->setAutoFillBackground(true);
    lblSample->setBackgroundRole(QPalette::Base);
    // The text is drawn with the Text role, the same role whose colour updateSample replaces; the
    // two must stay in step.
    lblSample->setForegroundRole(QPalette::Text);
    auto *sampleLayout = new QVBoxLayout(sampleBox);
    sampleLayout->addWidget(lblSample);

    auto *buttons = okCancel(this);

    auto *main = new QVBoxLayout(this);
    main->addLayout(fontBox);
    main->addWidget(effects);
    main->addLayout(position);
    main->addWidget(sampleBox);
    main->addWidget(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    // Connected after the controls are built, because filling cmbFont already changes its current
    // text, and updateSample reads controls that did not exist at that point.
    for (QComboBox *box : {cmbFont, cmbSize})
        connect(box, &QComboBox::currentTextChanged, this, &TfrmRVFont::updateSample);
    connect(cmbColor, &QComboBox::currentIndexChanged, this, &TfrmRVFont::updateSample);
    for (QCheckBox *box : {cbB, cbI, cbU, cbS, cbAC})
        connect(box, &QCheckBox::stateChanged, this, &TfrmRVFont::updateSample);
    SetSampleText("AaBbYyZz");
}

void TfrmRVFont::SetColorDialog(TColorDialog *dialog)
{
    cmbColor->SetColorDialog(dialog);
}

// Every control is set on each call, so nothing from an earlier selection lingers, except the
// direction buttons, which keep their state when the shift or spacing is mixed.
void TfrmRVFont::SetValues(const TRVFontDialogValues &v)
{
    const unsigned valid = v.ValidProperties;
    setCheck(cbB, valid & rvfpBold, v.Bold);
    setCheck(cbI, valid & rvfpItalic, v.Italic);
    setCheck(cbU, valid & rvfpUnderline, v.Underline);
    setCheck(cbS, valid & rvfpStrikeout, v.Strikeout);
    setCheck(cbO, valid & rvfpOverline, v.Overline);
    setCheck(cbAC, valid & rvfpAllCaps, v.AllCaps);

    const QString name = (valid & rvfpFontName) ? Cp1252::toQString(v.FontName) : QString();
    // MatchFixedString ignores case, so "arial" finds a listed "Arial" and the list's spelling is
    // shown. A name that is not installed gives -1 and is shown as it came, so it survives a round
    // trip through Values().
    const int fontIndex = name.isEmpty() ? -1 : cmbFont->findText(name, Qt::MatchFixedString);
    // The index goes first, because changing it rewrites the edit text that the next line sets.
    cmbFont->setCurrentIndex(fontIndex);
    cmbFont->setEditText(fontIndex >= 0 ? cmbFont->itemText(fontIndex) : name);
    // Clearing the index first lets a size outside the preset list, such as 13, appear as plain
    // text.
    cmbSize->setCurrentIndex(-1);
    cmbSize->setEditText((valid & rvfpSize) ? QString::number(v.Size) : QString());
    // findData gives -1 for a number that is not in Charsets, which empties the box just as a
    // mixed property does.
    cmbCharset->setCurrentIndex((valid & rvfpCharset) ? cmbCharset->findData(v.Charset) : -1);
    if (valid & rvfpColor)
        cmbColor->SetColor(v.Color);
    else
        cmbColor->setIndeterminate();

    // The sign selects the button and the magnitude goes to the box: -30 checks rbDown and shows
    // 30, while 0 checks rbUp.
    if (valid & rvfpVShift) {
        (v.VShift < 0 ? rbDown : rbUp)->setChecked(true);
        seShift->SetValue(std::abs(v.VShift));
    } else {
        seShift->setIndeterminate(true);
    }
    // Split in the same way: -2 checks rbCond and shows 2.
    if (valid & rvfpCharSpacing) {
        (v.CharSpacing < 0 ? rbCond : rbExp)->setChecked(true);
        seSpacing->SetValue(std::abs(v.CharSpacing));
    } else {
        seSpacing->setIndeterminate(true);
    }
    if (valid & rvfpCharScale)
        seCharScale->SetValue(v.CharScale);
    else
        seCharScale->setIndeterminate(true);
    // The controls signal changes only, so this brings the sample up to date even when a value
    // equals the previous one.
    updateSample();
}

// Starts from the defaults of the struct and sets a bit for each control that holds a value. A
// field whose bit stays clear keeps its default and must not be taken as the user's choice.
TRVFontDialogValues TfrmRVFont::Values() const
{
    TRVFontDialogValues v;
    // A grey box returns early, leaving both its bit and its value alone.
    const auto readCheck = [&v](QCheckBox *box, unsigned bit, bool &value) {
        if (box->checkState() == Qt::PartiallyChecked)
            return;
        v.ValidProperties |= bit;
        value = box->checkState() == Qt::Checked;
    };
    readCheck(cbB, rvfpBold, v.Bold);
    readCheck(cbI, rvfpItalic, v.Italic);
    readCheck(cbU, rvfpUnderline, v.Underline);
    readCheck(cbS, rvfpStrikeout, v.Strikeout);
    readCheck(cbO, rvfpOverline, v.Overline);
    readCheck(cbAC, rvfpAllCaps, v.AllCaps);

    // A name of blanks alone counts as empty and is reported as not set.
    const QString name = cmbFont->currentText().trimmed();
    if (!name.isEmpty()) {
        v.ValidProperties |= rvfpFontName;
        v.FontName = Cp1252::fromQString(name);
    }
    const QString size = cmbSize->currentText().trimmed();
    if (!size.isEmpty()) {
        v.ValidProperties |= rvfpSize;
        bool ok = false;
        const int number = size.toInt(&ok);
        // Text that is not a whole number still counts as a size and becomes 10: "12.5" fails
        // toInt and gives 10, not 12. An empty box, in contrast, leaves the bit clear.
        v.Size = ok ? number : 10;
    }
    if (cmbCharset->currentIndex() >= 0) {
        v.ValidProperties |= rvfpCharset;
        // Takes the number stored with the row, not the row index: the fourth row gives 128.
        v.Charset = cmbCharset->currentData().toInt();
    }
    if (!seShift->isIndeterminate()) {
        v.ValidProperties |= rvfpVShift;
        // Restores the sign that SetValues split off: 30 with rbDown checked gives -30.
        v.VShift = rbUp->isChecked() ? seShift->intValue() : -seShift->intValue();
    }
    if (!seSpacing->isIndeterminate()) {
        v.ValidProperties |= rvfpCharSpacing;
        v.CharSpacing = rbCond->isChecked() ? -seSpacing->intValue() : seSpacing->intValue();
    }
    if (!seCharScale->isIndeterminate()) {
        v.ValidProperties |= rvfpCharScale;
        v.CharScale = seCharScale->intValue();
    }
    if (!cmbColor->isIndeterminate()) {
        v.ValidProperties |= rvfpColor;
        v.Color = cmbColor->Color();
    }
    return v;
}

void TfrmRVFont::SetSampleText(const std::string &text)
{
    QString sample = Cp1252::toQString(text);
    // Finds the first carriage return, line feed, vertical tab or form feed; -1 means none and
    // keeps the whole text. "ab\r\ncd" becomes "ab", and a text that begins with a break gives an
    // empty sample.
    const auto lineBreak = sample.indexOf(QRegularExpression(QStringLiteral("[\r\n\v\f]")));
    if (lineBreak >= 0)
        sample.truncate(lineBreak);
    lblSample->setText(sample);
}

void TfrmRVFont::updateSample()
{
    // Starts afresh from the dialog's font on each call, so clearing the name or size brings the
    // sample back to the dialog's own instead of the last one tried.
    QFont font = this->font();
    if (!cmbFont->currentText().isEmpty())
        font.setFamily(cmbFont->currentText());
    bool ok = false;
    const int size = cmbSize->currentText().toInt(&ok);
    // Limits the preview, not the result: 72 is drawn at its size, while 73 leaves the sample at
    // the dialog's size and Values() still returns 73. This keeps the fixed-size dialog from
    // growing with large sizes.
    if (ok && size > 0 && size <= 72)
        font.setPointSize(size);
    // A grey box is drawn as off here and for the effects below.
    font.setBold(cbB->checkState() == Qt::Checked);
    font.setItalic(cbI->checkState() == Qt::Checked);
    font.setUnderline(cbU->checkState() == Qt::Checked);
    font.setStrikeOut(cbS->checkState() == Qt::Checked);
    font.setCapitalization(cbAC->checkState() == Qt::Checked ? QFont::AllUppercase
                                                             : QFont::MixedCase);
    lblSample->setFont(font);
    // Works on a copy, since a change of palette takes effect through setPalette.
    QPalette palette = lblSample->palette();
    // the automatic colour follows the palette, so the sample stays readable on dark schemes
    const bool automatic = cmbColor->isIndeterminate() || cmbColor->Color() == clWindowText;
    palette.setColor(QPalette::Text,
                     automatic ? this->palette().color(QPalette::Text)
                               : toQColor(cmbColor->Color()));
    lblSample->setPalette(palette);
}

} // namespace platform
