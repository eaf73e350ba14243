#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QSpinBox;

namespace platform {

// The pack's integer input: a caption, a label and a number the user may change.
class TfrmInteger final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInteger(QWidget *parent = nullptr);

    // Caption and label are Windows-1252 texts; the label's "&" marks its key.
    void Init(const std::string &caption, const std::string &labelText, int value);
    void SetRange(int minimum, int maximum);
    int Value() const;

private:
    QLabel *m_label;
    QSpinBox *m_value;
};

} // namespace platform
