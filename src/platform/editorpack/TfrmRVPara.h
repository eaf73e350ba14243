#pragma once

#include <QDialog>
#include <QGroupBox>

#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTextEdit;
class QTreeWidget;

namespace platform {

class TRvSpinEdit;

// The properties of the paragraph dialog; a set bit means one value over the selection going
// in, and a value the user left set coming out.
enum TRVParaProperty : unsigned {
    rvppFirstIndent = 0x001,
    rvppLeftIndent = 0x002,
    rvppRightIndent = 0x004,
    rvppSpaceBefore = 0x008,
    rvppSpaceAfter = 0x010,
    rvppAlignment = 0x020,
    rvppLineSpacing = 0x040,
    rvppKeepLinesTogether = 0x080,
    rvppKeepWithNext = 0x100,
    rvppTabs = 0x200,
};

// A tab stop: position, alignment (0 left, 1 right, 2 centre) and the leader characters.
struct TRVTabStop
{
    int Position = 0;
    int Align = 0;
    std::string Leader;
    bool operator==(const TRVTabStop &) const = default;
};

struct TRVParaDialogValues
{
    unsigned ValidProperties = 0;
    int Alignment = 0; // 0 left, 1 right, 2 centre, 3 justify
    int FirstIndent = 0;
    int LeftIndent = 0;
    int RightIndent = 0;
    int SpaceBefore = 0;
    int SpaceAfter = 0;
    int LineSpacing = 100; // percent
    bool KeepLinesTogether = false;
    bool KeepWithNext = false;
    std::vector<TRVTabStop> Tabs;
    // Out only: the tabs were edited, all old ones go, or these positions go.
    bool TabsEdited = false;
    bool DeleteAllTabs = false;
    std::vector<int> DeletedTabs;
};

// A group of radio buttons with an item index, -1 when none is selected (mixed).
class TRvRadioGroup final : public QGroupBox
{
    Q_OBJECT
public:
    TRvRadioGroup(const QString &title, const QStringList &items, QWidget *parent);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton *item(int index) const;

private:
    QButtonGroup *m_group;
};

// The paragraph dialog: alignment, indents, spacing, line spacing, pagination and tab stops
// over a selection that may mix them, with a sample. Mixed values show empty or grey and, left
// so, are reported as not set.
class TfrmRVPara final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRVPara(QWidget *parent = nullptr);

    // Fills the controls; those whose bit is clear stay indeterminate, and without the tab bit
    // the tab page is disabled.
    void SetValues(const TRVParaDialogValues &values);
    TRVParaDialogValues Values() const;
    // The lowest left and right indent the user may give (minus the editor's margins).
    void SetIndentLimits(int leftMinimum, int rightMinimum);
    void SetSampleMargins(int left, int right);
    void SetTabsEnabled(bool enabled);

    TRvRadioGroup *gbAlignment;
    TRvSpinEdit *seFirstLineIndent;
    QRadioButton *rbPositive;
    QRadioButton *rbNegative;
    TRvSpinEdit *seLeftIndent;
    TRvSpinEdit *seRightIndent;
    TRvSpinEdit *seSpaceBefore;
    TRvSpinEdit *seSpaceAfter;
    QComboBox *cmbLineSpacing;
    TRvSpinEdit *seLineSpacingValue;
    QCheckBox *cbKeepLinesTogether;
    QCheckBox *cbKeepWithNext;
    QTabWidget *pcPara;
    QWidget *tsTabs;
    QTreeWidget *lvTabs;
    TRvSpinEdit *seTabPos;
    QComboBox *cmbTabAlign;
    QComboBox *cmbTabLeader;
    QPushButton *btnTabSet;
    QPushButton *btnTabDelete;
    QPushButton *btnTabDeleteAll;
    QTextEdit *rvSample;

    // The tab operations of the tab page's buttons.
    void SetTab(const TRVTabStop &tab);
    void DeleteTab(int position);
    void DeleteAllTabs();

private:
    void showTabs();
    void updateSample();

    std::vector<TRVTabStop> m_tabs;
    std::vector<int> m_deleted;
    bool m_tabsEdited = false;
    bool m_deleteAll = false;
};

} // namespace platform
