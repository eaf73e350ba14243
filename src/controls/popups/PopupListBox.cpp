/*
 * Turns a Qt list widget into a drop-down list that sizes and places itself. Popup derives the
 * height from the row count and frame, then lets PlacePopup position the window against the popup
 * control. RowDelegate supplies row heights from ItemHeight or OnMeasureItem and can hand drawing
 * to OnDrawItem. The row under the mouse becomes the current one, and a release is reported
 * through OnMouseUp. The m_popped flag marks a list opened by Popup, so that a later SetPopupRect
 * places it anew.
 */
#include "controls/popups/PopupListBox.h"

#include "controls/popups/PopupWindows.h"
#include "platform/text/Cp1252.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <algorithm>

namespace widgets {

namespace {

// Rows of the font's text height + 3 pixels.
class RowDelegate final : public QStyledItemDelegate
{
public:
    // The list is also the QObject parent, which frees the delegate along with it.
    explicit RowDelegate(TI_PopupListBox *list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        int height = m_list->ItemHeight();
        if (m_list->OnMeasureItem)
            m_list->OnMeasureItem(m_list, index.row(), height);
        // A callback may set zero or a negative height; each row keeps at least one pixel.
        s.setHeight(std::max(1, height));
        return s;
    }
    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        if (!m_list->OnDrawItem) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // Saved and restored so that pens, fonts or clipping set by the callback do not carry over
        // to the next row.
        painter->save();
        m_list->OnDrawItem(m_list,
                           index.row(),
                           *painter,
                           option.rect,
                           option.state.testFlag(QStyle::State_Selected));
        painter->restore();
    }

private:
    TI_PopupListBox *m_list;
};

} // namespace

TI_PopupListBox::TI_PopupListBox(QWidget *owner)
    : QListWidget(owner)
    , m_popupControl(owner)
{
    MakePopupWindow(this);
    setItemDelegate(new RowDelegate(this));
    setMouseTracking(true);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the scroll bar value a row index, which wheelEvent relies on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    QPalette pal = palette();
    // Qt paints a window that is not active with the Inactive colours; copying the Active ones
    // keeps the current row fully highlighted.
    pal.setColor(
        QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive,
                 QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
    SetFrameType(0);
    hide();
}

TI_PopupListBox::~TI_PopupListBox() = default;

int TI_PopupListBox::ItemHeight() const
{
    return m_itemHeight > 0 ? m_itemHeight : QFontMetrics(font()).height() + 3;
}

void TI_PopupListBox::SetItemHeight(int height)
{
    // Zero, or a negative value turned into zero, returns to the height derived from the font.
    m_itemHeight = std::max(0, height);
    doItemsLayout();
}

// An open list keeps its old height until Popup runs again.
void TI_PopupListBox::SetItems(const std::vector<std::string> &items)
{
    clear();
    for (const std::string &item : items)
        addItem(platform::Cp1252::toQString(item));
}

void TI_PopupListBox::SetFrameType(int type)
{
    m_frameType = type;
    // Must match the line widths set below, because Popup adds this width twice to the height.
    m_frameWidth = type == 0 ? 0 : (type == 1 ? 1 : 2);
    if (type == 0) {
        setFrameStyle(QFrame::NoFrame);
    } else if (type == 1) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(2);
    }
}

void TI_PopupListBox::SetPopupRect(int left, int top, int width, int height)
{
    // The height is provisional: Popup replaces it with one computed from the rows.
    m_popupRect = platform::Bounds(left, top, width, height);
    if (m_popped)
        Popup();
}

void TI_PopupListBox::SetAlignment(int value)
{
    if (value == m_alignment)
        return;
    m_alignment = value;
    if (isVisible())
        Popup();
}

void TI_PopupListBox::Popup()
{
    // With a minimum of 5 and a DropDownCount of 8, 3 items give 5 rows and 20 give 8; an empty
    // list still gets one row. The upper limit wins over the minimum.
    const int rows = std::min(std::max(count(), std::max(1, MinDropDownCount)), DropDownCount);
    int h = 2 * m_frameWidth;
    if (OnMeasureItem && count() > 0) {
        // rows of their own heights: the first DropDownCount of them show
        for (int row = 0; row < rows; ++row)
            h += row < count() ? sizeHintForRow(row) : ItemHeight();
    } else {
        h += rows * ItemHeight();
    }
    // Updated before PlacePopup, which needs the real height to position the list.
    m_popupRect.Bottom = m_popupRect.Top + h;
    resize(m_popupRect.Width(), h);
    const int placement = PlacePopup(this, m_alignment, m_popupRect, m_popupControl, FitScreen);
    // A result of -1 leaves the previous placement in force.
    if (placement != -1)
        m_placement = placement;
    m_popped = true;
}

void TI_PopupListBox::ClosePopup()
{
    hide();
    m_popped = false;
}

void TI_PopupListBox::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Over empty space the index is invalid, and the current row stays as it was.
    if (index.isValid() && index.row() != currentRow())
        setCurrentRow(index.row());
    QListWidget::mouseMoveEvent(event);
}

void TI_PopupListBox::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidget::mouseReleaseEvent(event);
    if (OnMouseUp)
        OnMouseUp(this, event->button(), event->position().toPoint());
}

void TI_PopupListBox::wheelEvent(QWheelEvent *event)
{
    // Small deltas add up until they make a full step of 120: three of 50 give 150, so one row is
    // scrolled and 30 is kept.
    m_wheelRest += event->angleDelta().y();
    QScrollBar *bar = verticalScrollBar();
    while (m_wheelRest >= 120) {
        m_wheelRest -= 120;
        bar->setValue(std::max(0, bar->value() - 1));
    }
    while (m_wheelRest <= -120) {
        m_wheelRest += 120;
        // only while a full page of rows remains below the first one shown
        if (bar->value() + DropDownCount < count())
            bar->setValue(bar->value() + 1);
    }
    // Accepted even at either end of the list, so the wheel does not go on to scroll a parent
    // widget.
    event->accept();
}

void TI_PopupListBox::changeEvent(QEvent *event)
{
    // Without a fixed item height, the row height comes from the font, so the rows must be laid
    // out again.
    if (event->type() == QEvent::FontChange)
        doItemsLayout();
    QListWidget::changeEvent(event);
}

} // namespace widgets
