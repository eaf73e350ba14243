#pragma once

#include "platform/paint/CanvasRect.h"

#include <QListWidget>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

namespace widgets {

// The drop-down list of the combo edit: a list box in a popup window that never takes the
// focus, with hot tracking and a fixed number of visible rows.
class TI_PopupListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TI_PopupListBox(QWidget *owner);
    ~TI_PopupListBox() override;

    void Popup();
    void ClosePopup();
    bool Popped() const { return m_popped; }
    QWidget *PopupControl() const { return m_popupControl; }
    const platform::Rect &PopupRect() const { return m_popupRect; }
    void SetPopupRect(int left, int top, int width, int height);
    int Alignment() const { return m_alignment; }
    void SetAlignment(int value);
    // 0 none, 1 a black line, 2 a double raised edge.
    int FrameType() const { return m_frameType; }
    void SetFrameType(int type);
    int FrameWidth() const { return m_frameWidth; }
    void SetItems(const std::vector<std::string> &items);
    // The text height of the font + 3, unless set.
    int ItemHeight() const;
    // 0 goes back to the font's height.
    void SetItemHeight(int height);
    int Placement() const { return m_placement; }

    bool FitScreen = true;
    int DropDownCount = 8;
    // Rows the list is at least high, also when it holds fewer items.
    int MinDropDownCount = 1;
    // Owner drawing: an item's row painted by the handler instead of the list.
    std::function<void(TI_PopupListBox *, int index, QPainter &, const QRect &, bool selected)>
        OnDrawItem;
    // An item's own row height (starting from ItemHeight); rows may differ then.
    std::function<void(TI_PopupListBox *, int index, int &height)> OnMeasureItem;
    // A mouse button released over the list (point in the list's coordinates).
    std::function<void(TI_PopupListBox *, Qt::MouseButton, QPoint)> OnMouseUp;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QPointer<QWidget> m_popupControl;
    platform::Rect m_popupRect;
    int m_alignment = 0;
    int m_frameType = 0;
    int m_frameWidth = 0;
    int m_placement = 0;
    int m_wheelRest = 0;
    int m_itemHeight = 0;
    bool m_popped = false;
};

} // namespace widgets
