/*
 * Marks where a dragged row or column will land with a pair of red arrow windows pointing at the
 * drop edge from both sides. CreateDragArrows fills the empty slots of the array, and
 * ShowDragArrows then works as a toggle: it turns the target rectangle into a screen area and
 * hides the arrows when ArrowsShown is set, or else places the pair that fits Kind. The caller
 * must carry ArrowsShown over to the next call, or that call takes the wrong branch. The two
 * callbacks bracket the change so that the drag picture can step aside.
 */
#include "controls/grid/DragArrows.h"

#include "controls/grid/DragImageList.h"

#include <QPainter>
#include <QPolygon>
#include <QRegion>

namespace widgets {

namespace {

QPolygon arrowShape(std::uint8_t direction)
{
    switch (direction) {
    case 0:
        return QPolygon({{5, 0}, {10, 5}, {7, 5}, {7, 9}, {3, 9}, {3, 5}, {0, 5}});
    case 1:
        return QPolygon({{3, 0}, {7, 0}, {7, 4}, {9, 4}, {5, 8}, {1, 4}, {3, 4}});
    case 2:
        return QPolygon({{0, 3}, {0, 7}, {4, 7}, {4, 10}, {8, 5}, {4, 0}, {4, 3}});
    default:
        return QPolygon({{0, 5}, {4, 10}, {4, 7}, {8, 7}, {8, 3}, {4, 3}, {4, 0}});
    }
}

} // namespace

TArrowWindow::TArrowWindow(QWidget *owner, std::uint8_t direction)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , m_direction(direction)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(11, 11);
    // The mask cuts the square window down to the arrow, so painting can simply fill the whole
    // rectangle red.
    setMask(QRegion(arrowShape(direction), Qt::WindingFill));
    hide();
}

void TArrowWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::red);
}

void CreateDragArrows(DragArrows &arrows, QWidget *owner)
{
    for (std::size_t i = 0; i < arrows.size(); ++i) {
        if (!arrows[i])
            arrows[i] = new TArrowWindow(owner, static_cast<std::uint8_t>(i)); // owned by owner
    }
}

void ShowDragArrows(TDragArrowInfo &info)
{
    platform::Rect r = info.TargetRect;
    if (info.Control) {
        const QPoint origin = info.Control->mapToGlobal(QPoint(0, 0));
        r = r.Offset(origin.x(), origin.y());
    }
    const bool after
        = (info.SourceIndex < info.TargetIndex && info.SourceIndex > 0) || info.AfterTarget;
    platform::Rect area;
    // For a column edge at x = 200 the area starts at 196, and at 195 once inflated, so an 11
    // pixel wide window placed there is centred on the edge.
    if (info.Kind == 2) {
        const int x = after ? r.Right : r.Left;
        area = platform::Rect(x - 4, r.Top - 8, x + 4, r.Bottom + 8);
    } else {
        const int h = (r.Bottom - r.Top) / 2;
        const int y = after ? r.Top + h : r.Bottom - h;
        area = platform::Rect(r.Left - 8, y - 4, r.Right + 8, y + 4);
    }
    area = area.Inflated(1, 1);

    // A picture that does not touch the arrows' area need not be hidden, and clearing the flag
    // skips both callbacks.
    if (info.HideDragImage && info.DragImages && info.DragImages->showing()) {
        if (info.DragImages->screenRect().Intersected(area).IsEmpty())
            info.HideDragImage = false;
    }
    if (info.HideDragImage && info.BeforeArrows)
        info.BeforeArrows();

    auto hide = [&](int i) {
        if (info.Arrows[static_cast<std::size_t>(i)])
            info.Arrows[static_cast<std::size_t>(i)]->hide();
    };
    auto showAt = [&](int i, int x, int y) {
        if (TArrowWindow *arrow = info.Arrows[static_cast<std::size_t>(i)]) {
            arrow->move(x, y);
            arrow->show();
            arrow->raise();
        }
    };
    if (info.ArrowsShown) {
        // With no kind given every arrow goes, so none is left on screen unaccounted for.
        for (int i = 0; i < 4; ++i)
            hide(i);
        info.ArrowsShown = false;
    } else if ((info.Kind == 1 || info.Kind == 2) && info.TargetIndex != info.SourceIndex
               && info.TargetIndex >= 0) {
        if (info.Kind == 2) {
            showAt(1, area.Left, area.Top);
            showAt(0, area.Left, area.Bottom - 10);
            // The other pair is hidden as well, since an earlier call may have shown it for the
            // other kind.
            hide(2);
            hide(3);
        } else {
            showAt(2, area.Left, area.Top);
            showAt(3, area.Right - 10, area.Top);
            hide(0);
            hide(1);
        }
        info.ArrowsShown = true;
    }

    if (info.HideDragImage && info.AfterArrows)
        info.AfterArrows();
}

} // namespace widgets
