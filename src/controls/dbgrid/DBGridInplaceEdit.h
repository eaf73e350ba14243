#pragma once

#include <QLineEdit>
#include <QListWidget>

#include <string>

namespace widgets {

class TI_CustomDBGrid;

// The pick list of a grid cell: a frameless top-most list that never takes the activation (the
// editor keeps the focus); typed characters search the lines by prefix, a release of the mouse
// closes it (accepting when the release is inside).
class TPopupListbox final : public QListWidget
{
    Q_OBJECT

public:
    explicit TPopupListbox(QWidget *owner);

    // The search text typed so far (at most 32 characters).
    const std::string &SearchText() const { return m_searchText; }
    // A typed character: extends the search when it follows the last one within 2 seconds,
    // else starts a new one; selects the first line that begins with it.
    void TypeChar(char c);
    void ClearSearch() { m_searchText.clear(); }

    // Closes the list: accept or not.
    std::function<void(bool accept)> OnCloseUp;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::string m_searchText;
    double m_lastTyped = 0;
};

enum TEditStyle { edPlain = 0, edEllipsis = 1, edPickList = 2, edLookupList = 3 };

// The in-place editor of the data-aware grid: a line edit over the current cell that posts its
// text to the field through the grid, with an ellipsis button or a pick-list button at its
// right edge; keys that move through the grid go to the grid.
class TDBGridInplaceEdit final : public QLineEdit
{
    Q_OBJECT

public:
    explicit TDBGridInplaceEdit(TI_CustomDBGrid &grid);
    ~TDBGridInplaceEdit() override;

    TI_CustomDBGrid &Grid() const { return m_grid; }
    TEditStyle EditStyle() const { return m_editStyle; }
    void SetEditStyle(TEditStyle style);
    // Takes the style, text and font of the grid's current column.
    void UpdateContents();
    // Places the editor over the current cell.
    void BoundsChanged();

    void DropDown();
    void CloseUp(bool accept);
    bool ListVisible() const { return m_listVisible; }
    TPopupListbox *PickList() const { return m_pickList; }
    int ButtonWidth() const { return m_buttonWidth; }
    bool Pressed() const { return m_pressed; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool overButton(QPoint pt) const;
    void stopTracking();

    TI_CustomDBGrid &m_grid;
    TPopupListbox *m_pickList = nullptr;
    int m_buttonWidth;
    TEditStyle m_editStyle = edPlain;
    bool m_listVisible = false;
    bool m_tracking = false;
    bool m_pressed = false;
};

} // namespace widgets
