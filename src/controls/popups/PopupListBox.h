#pragma once

#include "platform/CanvasRect.h"

#include <QListWidget>
#include <QPointer>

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
    // The text height of the font + 3.
    int ItemHeight() const;
    int Placement() const { return m_placement; }

    bool FitScreen = true;
    int DropDownCount = 8;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QPointer<QWidget> m_popupControl;
    platform::Rect m_popupRect;
    int m_alignment = 0;
    int m_frameType = 0;
    int m_frameWidth = 0;
    int m_placement = 0;
    int m_wheelRest = 0;
    bool m_popped = false;
};

} // namespace widgets
