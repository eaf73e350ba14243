#pragma once

#include <QDialog>

class QCheckBox;
class QRadioButton;
class QSpinBox;

namespace platform {

// Splits table cells into rows and columns, or unmerges merged cells. The caller enables and
// checks the controls for the selection before showing the form and reads them on OK.
class TfrmRVSplit final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRVSplit(QWidget *parent = nullptr);

    QRadioButton *rbUnmerge;
    QCheckBox *cbUnmergeRows;
    QCheckBox *cbUnmergeCols;
    QRadioButton *rbSplit;
    QSpinBox *seColumns;
    QSpinBox *seRows;
    QCheckBox *cbMerge;

private:
    void unmergeBoxClicked();
};

} // namespace platform
