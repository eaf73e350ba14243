/*
 * Adds an empty state for mixed values to Qt's double spin box. While m_indeterminate is set,
 * textFromValue returns nothing, validate and fixup accept the empty text and the suffix is off.
 * Typing, stepping or SetValue ends that state and brings the unit back.
 */
#include "platform/editorpack/TRvSpinEdit.h"

#include <QLineEdit>

#include <cmath>

namespace platform {

TRvSpinEdit::TRvSpinEdit(QWidget *parent, int decimals)
    : QDoubleSpinBox(parent)
{
    setDecimals(decimals);
    setRange(0, 9999);
    setKeyboardTracking(false);
    // our decimal comma whatever the locale
    setLocale(QLocale(QLocale::German, QLocale::Germany));
    setGroupSeparatorShown(false);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!text.isEmpty() && m_indeterminate) {
            m_indeterminate = false;
            setSuffix(m_unit);
        }
    });
}

void TRvSpinEdit::setIndeterminate(bool indeterminate)
{
    if (!indeterminate) {
        leaveIndeterminate();
        return;
    }
    // The flag comes first because setSuffix makes Qt rebuild the text through textFromValue,
    // which must already return nothing.
    m_indeterminate = true;
    setSuffix(QString());
    lineEdit()->clear();
}

void TRvSpinEdit::leaveIndeterminate()
{
    if (!m_indeterminate)
        return;
    m_indeterminate = false;
    setSuffix(m_unit);
    lineEdit()->setText(textFromValue(value()) + m_unit);
}

void TRvSpinEdit::setUnit(const QString &unit)
{
    // Stored even while the edit is empty, so leaveIndeterminate can show it later.
    m_unit = unit;
    if (!m_indeterminate)
        setSuffix(unit);
}

void TRvSpinEdit::SetValue(double value)
{
    leaveIndeterminate();
    setValue(value);
}

int TRvSpinEdit::intValue() const
{
    // Rounds to the nearest integer: 2.5 gives 3, where a plain cast would give 2.
    return static_cast<int>(std::lround(value()));
}

void TRvSpinEdit::stepBy(int steps)
{
    leaveIndeterminate();
    QDoubleSpinBox::stepBy(steps);
}

QValidator::State TRvSpinEdit::validate(QString &text, int &pos) const
{
    if (m_indeterminate && text.isEmpty())
        return QValidator::Acceptable;
    return QDoubleSpinBox::validate(text, pos);
}

QString TRvSpinEdit::textFromValue(double value) const
{
    if (m_indeterminate && !m_measuring)
        return {};
    return QDoubleSpinBox::textFromValue(value);
}

QSize TRvSpinEdit::sizeHint() const
{
    // Qt measures the texts of the range ends through textFromValue; the flag makes it return
    // numbers even while the edit is empty.
    m_measuring = true;
    QSize size = QDoubleSpinBox::sizeHint();
    m_measuring = false;
    // The suffix is off in this state, so the unit's width is added by hand.
    if (m_indeterminate)
        size.rwidth() += fontMetrics().horizontalAdvance(m_unit);
    return size;
}

QSize TRvSpinEdit::minimumSizeHint() const
{
    m_measuring = true;
    const QSize size = QDoubleSpinBox::minimumSizeHint();
    m_measuring = false;
    return size;
}

void TRvSpinEdit::fixup(QString &input) const
{
    if (m_indeterminate && input.isEmpty())
        return;
    QDoubleSpinBox::fixup(input);
}

} // namespace platform
