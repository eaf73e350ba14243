#pragma once

#include "controls/edits/ChoiceEdit.h"
#include "controls/edits/PopupCancel.h"
#include "controls/popups/PopupListBox.h"

#include <QPointer>

#include <functional>
#include <string>
#include <vector>

namespace widgets {

// The editable combo edit: a list of strings, the current item, a drop-down list opened from
// its button, stepping through the items by keys and wheel, completion of typed text from the
// items, and Escape back to the text the edit had when it got the focus.
class TI_CustomComboBox : public TI_CustomChoiceEdit
{
    Q_OBJECT
public:
    using DrawItemEvent = std::function<void(
        TI_PopupListBox *, int index, QPainter &, const QRect &, bool selected)>;
    using MeasureItemEvent = std::function<void(TI_PopupListBox *, int index, int &height)>;
    using DrawBitmapEvent
        = std::function<void(TI_CustomComboBox *, const QRect &, QImage &glyph, int index)>;

    explicit TI_CustomComboBox(QWidget *parent = nullptr);
    ~TI_CustomComboBox() override;

    // Called before the list gets its items.
    virtual void PreparePopupList(TI_PopupListBox *list) { (void)list; }
    // Lets OnDrawBitmap draw the check glyph for the item.
    virtual void UpdateCheckGlyph(int index);
    // The next item (after the current one, then from the top) whose first letter is Ch; the
    // list opens when there is none. Typed characters of the grid's pick-list editor.
    virtual bool SearchChar(char ch);

    // Empties the items; the text stays.
    void Clear() override;
    void CloseUp(bool accept, bool immediate) override;
    bool IsPopupShown() const override { return m_popup.Shown(); }
    void UpdateButton() override;
    void ShowPopup() override;
    void ChoiceButtonClick(TI_EditButton *sender) override;

    // The first item (in list order) that starts with the text, or (without Prefix) equals
    // it, both ignoring case; -1 when there is none.
    int FindItem(bool prefix) const;
    int ItemIndex() const { return m_itemIndex; }
    // Shows the item (an index outside the items: no item, an empty text).
    void SetItemIndex(int index);
    // The text and the item together, then the selection as EM_SETSEL takes it: a start of -1
    // removes the selection, (0, -1) selects all.
    void SelectText(const std::string &text, int index, int selStart, int selEnd);
    // The height of a text line in the edit's font.
    int ItemTextHeight() const;
    // Completes a text of three or more characters from the first item it starts.
    void AutoComplete();

    TI_PopupListBox *ListBox() const { return m_list; }

    std::vector<std::string> Items;
    int DropDownCount = 8;
    int DropDownWidth = 0;
    std::string SavedText;
    int SavedIndex = -1;
    DrawItemEvent OnDrawItem;
    MeasureItemEvent OnMeasureItem;
    DrawBitmapEvent OnDrawBitmap;
    std::function<void(TI_CustomComboBox *)> OnIndexChange;
    std::function<void(TI_CustomComboBox *)> OnDropDown;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // A new edit mask empties the text, never the items.
    void MaskChanged() override { TI_CustomChoiceEdit::Clear(); }

    // The open and close requests of the list.
    void EditPopup(bool open);
    // No current item; the text stays (the next search starts at the top).
    void ForgetItemIndex() { m_itemIndex = -1; }

private:
    void SetSel(int start, int end);
    // The list's selection follows the item index.
    void SyncList();
    int Count() const { return static_cast<int>(Items.size()); }

    QPointer<TI_PopupListBox> m_list;
    EditPopupGuard m_popup{this};
    int m_itemIndex = -1;
    int m_wheelRest = 0;
    bool m_clickFocus = false;
};

} // namespace widgets
