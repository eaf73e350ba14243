#pragma once

#include <QDialog>

class QCheckBox;
class QRadioButton;
class QSpinBox;

namespace platform {

// Asks the rows, columns and width of a new table. The width follows the tables' own
// convention: below 0 a percentage of the available width, 0 automatic, above 0 pixels.
class TfrmInsTable final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInsTable(QWidget *parent = nullptr);

    void Init(int rowCount, int colCount, int bestWidth);
    int RowCount() const;
    int ColCount() const;
    int BestWidth() const;
    // The user wants these values kept for the next table.
    bool Remember() const;

private:
    void updateWidthEdits();

    QSpinBox *m_columns;
    QSpinBox *m_rows;
    QRadioButton *m_auto;
    QRadioButton *m_percent;
    QRadioButton *m_pixels;
    QSpinBox *m_percentValue;
    QSpinBox *m_pixelValue;
    QCheckBox *m_remember;
};

} // namespace platform
