#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSlider;
class QToolButton;

namespace widgets {

class TColumn;
class TI_CustomDBGrid;

// The form base of every column selector: the grid being edited and its layout name.
class TColSelectBase : public QDialog
{
    Q_OBJECT
public:
    explicit TColSelectBase(QWidget *parent = nullptr)
        : QDialog(parent)
    {}
    TI_CustomDBGrid *Grid = nullptr;
    std::string LayoutName;
    virtual void HideLayoutButtons() {}
};

// The column selector: which columns of a data-aware grid are shown, in which order, how wide
// and aligned, the grid lines and automatic widths, and saving or reloading the layout.
// Changes act on the grid at once; only the visibility is applied again on closing with OK.
class TFColSelectFrm : public TColSelectBase
{
    Q_OBJECT
public:
    explicit TFColSelectFrm(QWidget *parent = nullptr);
    ~TFColSelectFrm() override;

    void HideLayoutButtons() override;

    // Components, named as on the form.
    QListWidget *Lb = nullptr;
    QLabel *Label3 = nullptr;
    QToolButton *ftop = nullptr;
    QToolButton *fbottom = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *alt = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *ald = nullptr;
    QLabel *lbpixel = nullptr;
    QToolButton *fdec = nullptr;
    QToolButton *finc = nullptr;
    QSlider *wc = nullptr;
    QFrame *fpx = nullptr;
    QCheckBox *chcolsl = nullptr;
    QCheckBox *scrowsl = nullptr;
    QCheckBox *scautosize = nullptr;
    QPushButton *FlatSpeedButton3 = nullptr;
    QFrame *bottomPanel = nullptr;
    QPushButton *FlatSpeedButton1 = nullptr;
    QPushButton *FlatSpeedButton2 = nullptr;
    QPushButton *B_OK = nullptr;

    // The grid column of a list item.
    TColumn *ItemColumn(int row) const;
    // Sets the columns' visibility from the list; refused (false) with fewer than two checked.
    bool ApplyVisibility();
    void SelectItem(int row);
    void SaveLayout();
    void LoadLayout();
    void MoveSelected(int direction);
    // True from showing until the user presses Esc.
    static bool Accepting();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Fill();
    void SetupWidthBar(TColumn *column);
    void ItemChanged(QListWidgetItem *item);
    void WidthChanged(int position);
    void SwitchOption(unsigned option, bool on);

    QListWidgetItem *m_selected = nullptr;
    bool m_filling = false;
    bool m_updatingControls = false;
};

// Opens the selector registered as "TFColSelectFrm" for the grid, or reports that it is
// missing.
void ShowColumnSelector(TI_CustomDBGrid &grid,
                        const std::string &layoutName,
                        bool hideLayoutButtons);
// Registers the selector under its class name (done once at program start).
void RegisterColSelectFrm();

} // namespace widgets
