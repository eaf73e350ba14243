#pragma once

#include "controls/edits/ChoiceEdit.h"
#include "controls/edits/ComboBox.h"
#include "controls/edits/FloatEdit.h"

#include <QPlainTextEdit>

#include <functional>
#include <optional>
#include <string>

namespace widgets {

class T_CustomGrid;

// The window message a posted character arrives with (ShowEditorWithChar).
inline constexpr int kWmChar = 0x0102;
// The command the pick-list editor sends its grid when a choice is accepted from its list.
inline constexpr int kCmdChoiceAccepted = 10017;

// What the shared key routing of the cell editors did with a key.
enum class EditorKeyRoute : std::uint8_t {
    Consumed, // the grid took it; the editor does nothing more
    Kept,     // the grid saw it; the editor's own handling runs as well
    Editor,   // not the grid's: the editor handles it
    F2Done    // F2: caret at the end, nothing selected, nothing more
};

// The key table the four cell editors share: which keys the grid gets, and whether the editor
// keeps them too. The selection is given as start and end (equal without a selection).
EditorKeyRoute RouteEditorKey(T_CustomGrid &grid,
                              int &key,
                              Qt::KeyboardModifiers modifiers,
                              int selStart,
                              int selEnd,
                              int textLength);

// The overrides the four line editors over a cell share: posted characters, the grid's Tab,
// key routing, key-up, wheel, the Ctrl context menu, double click and focus loss. A template
// adds no signals, so the final editors carry Q_OBJECT.
template<class Base>
class InplaceCellEditor : public Base
{
public:
    explicit InplaceCellEditor(QWidget *parent)
        : Base(parent)
    {}
    T_CustomGrid *Grid = nullptr;
    // The text rectangle over a cell: 2 pixels in at the left, top and right, less the
    // button at the right.
    void UpdateEditRect() override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

extern template class InplaceCellEditor<TI_ChoiceEdit>;
extern template class InplaceCellEditor<TI_CustomComboBox>;
extern template class InplaceCellEditor<TI_FloatEdit>;

// The text editor over a cell.
class TI_InplaceChoiceEdit : public InplaceCellEditor<TI_ChoiceEdit>
{
    Q_OBJECT
public:
    explicit TI_InplaceChoiceEdit(T_CustomGrid *grid, QWidget *parent);
};

// The lookup editor: a cell editor with an ellipsis button; F2 is its button.
class TI_InplaceGridEdit : public InplaceCellEditor<TI_ChoiceEdit>
{
    Q_OBJECT
public:
    explicit TI_InplaceGridEdit(T_CustomGrid *grid, QWidget *parent);
    void ChoiceButtonClick(TI_EditButton *sender) override;
    std::function<void(TI_InplaceGridEdit *)> OnLookupClick;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The pick-list editor: a list of choices, searched by any letter of an item, that tells the
// grid when a choice is accepted from its list.
class TI_InplaceComboEdit : public InplaceCellEditor<TI_CustomComboBox>
{
    Q_OBJECT
public:
    explicit TI_InplaceComboEdit(T_CustomGrid *grid, QWidget *parent);
    bool SearchChar(char ch) override;
    void CloseUp(bool accept, bool immediate) override;
    void ChoiceButtonClick(TI_EditButton *sender) override;
    // Text may be typed; off: a choice from the list only.
    bool Editable = true;
    // Cut and paste change the text only in an editable list that is not read-only.
    bool TakesClipboardEdits() const { return Editable && !isReadOnly(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

// The number editor; with the grid's display mask a float or currency value shows formatted,
// and the cell stores the number the text stands for.
class TI_InplaceFloatEdit : public InplaceCellEditor<TI_FloatEdit>
{
    Q_OBJECT
public:
    explicit TI_InplaceFloatEdit(T_CustomGrid *grid, QWidget *parent);
    void SetFloatText(double x) override;
    // With the mask: the number of the text as the mask groups it (thousands separators,
    // currency text), the exact value while the text is the one the mask made.
    std::optional<double> TextNumber() override;
    // A cell's stored text for editing, read as a paste reads it (thousands separators, a
    // currency text): its number with the mask, or as the edit formats it (an integer with all
    // its digits); 0 for a text that is no number, nothing for a blank one the edit may leave
    // empty.
    void ShowCellText(const std::string &stored);
    // What the cell is to store, given what it stores now. While the edit shows the text the
    // cell was shown with (untouched, or typed back to it) the stored text as it came: none
    // when the cell still holds it. Otherwise, with the mask, the number of the text as a plain
    // number text, empty for an emptied text, none while the text reads as no number (the cell
    // keeps its last number); without the mask, the text.
    std::optional<std::string> CellText(const std::string &stored);

protected:
    // The text the cell was shown with is formatted already: formatting it again could only
    // lose what the edit cannot hold (an integer beyond 32 bits, a third decimal).
    bool ReformatsOnExit() const override { return Text() != m_shownText; }

private:
    // The grid's mask for a float or currency value; empty: the edit formats it itself.
    std::string DisplayMask() const;
    // The masked text last shown and the value it stands for (the mask's grouping does not
    // read back as a number).
    std::string m_maskedText;
    double m_maskedValue = 0;
    bool m_masked = false;
    // The cell's stored text and the text the edit was shown with for it.
    std::string m_storedText;
    std::string m_shownText;
};

// The memo of the second, long-text line.
class TI_InplaceSecondEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TI_InplaceSecondEdit(T_CustomGrid *grid, QWidget *parent);
    ~TI_InplaceSecondEdit() override;
    std::string Text() const;
    void SetText(const std::string &text);
    // Room at the left for the row's long-text mark.
    void SetMarkWidth(int width);
    int MarkWidth() const { return m_markWidth; }
    static const char *const kHint;
    T_CustomGrid *Grid = nullptr;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool overMark(QPoint pt) const;
    void applyMarkWidth();
    int m_markWidth = 0;
};

} // namespace widgets
