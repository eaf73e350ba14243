#pragma once

#include <QDoubleSpinBox>

namespace platform {

// A spin edit that can stand empty for mixed values: indeterminate until the user types or
// steps a value or the program sets one.
class TRvSpinEdit final : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit TRvSpinEdit(QWidget *parent = nullptr, int decimals = 0);

    bool isIndeterminate() const { return m_indeterminate; }
    void setIndeterminate(bool indeterminate);
    // Sets the value and leaves the indeterminate state.
    void SetValue(double value);
    int intValue() const;
    // The unit after the number ("%"); not shown while the edit is empty.
    void setUnit(const QString &unit);

    void stepBy(int steps) override;
    QValidator::State validate(QString &text, int &pos) const override;
    QString textFromValue(double value) const override;
    void fixup(QString &input) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void leaveIndeterminate();

    bool m_indeterminate = false;
    // set while Qt measures the edit, so an empty edit keeps the width of its numbers
    mutable bool m_measuring = false;
    QString m_unit;
};

} // namespace platform
