/*
 * Draws a growing grid of cells and turns pointer movement over it into a row and column choice.
 * Init and ShowAt size and place the window; hover then tracks the cell, release decides whether
 * the choice is final, and finish ends the session. Mouse input arrives by two routes, the
 * widget's own handlers and a filter on the whole application, and both lead to hover, release and
 * finish. All geometry derives from the font height and the current grid size, so painting and hit
 * testing agree. A finished picker is not reset, so each showing needs a new object.
 */
#include "platform/editorpack/TfrmRVTableSize.h"

#include "platform/desktop/PopupWindowFlags.h"
#include "platform/text/Cp1252.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace platform {

namespace {

constexpr int MaxRows = 25;
constexpr int MaxCols = 15;
constexpr int Margin = 4;

} // namespace

TfrmRVTableSize::TfrmRVTableSize(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmRVTableSize"));
    SetPopupWindowFlags(this);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Tabellengröße"));
}

TfrmRVTableSize::~TfrmRVTableSize()
{
    // freed while open: the owner has moved on and wants no call back
    m_finished = true;
    qApp->removeEventFilter(this);
}

// Call this before ShowAt, since caption and font both enter the size. An empty font name keeps
// the current font.
void TfrmRVTableSize::Init(const std::string &cancelCaption,
                           const std::string &fontName,
                           int charset)
{
    m_cancelCaption = Cp1252::toQString(cancelCaption);
    m_charset = charset;
    if (!fontName.empty()) {
        QFont f = font();
        f.setFamily(Cp1252::toQString(fontName));
        setFont(f);
    }
    updateGeometry();
    resize(sizeHint());
}

void TfrmRVTableSize::SetCloseCallback(TCloseCallback callback)
{
    m_callback = std::move(callback);
}

void TfrmRVTableSize::ShowAt(const QPoint &screenPoint)
{
    resize(sizeHint());
    QScreen *screen = QGuiApplication::screenAt(screenPoint);
    // No screen is found for a point outside all of them.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // room for the grid to grow towards the bottom right
    const QRect avail = screen->availableGeometry();
    const int maxWidth = 2 * Margin + MaxCols * cellSize();
    const int maxHeight = sizeHint().height() + (MaxRows - m_rows) * cellSize();
    QPoint at = screenPoint;
    // The upper bound is raised to the lower one when the full grid is larger than the screen,
    // because std::clamp needs ordered bounds. With 20-pixel cells the full width is 2 * 4 + 15 *
    // 20 = 308, so on a screen spanning 0 to 1919 the left edge is at most 1612.
    at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - maxWidth)));
    at.setY(std::clamp(at.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - maxHeight)));
    move(at);
    // During a drag the widget that was pressed keeps receiving the mouse events, so the picker
    // has to watch the application to follow it.
    qApp->installEventFilter(this);
    show();
}

int TfrmRVTableSize::cellSize() const
{
    return fontMetrics().height() + 6;
}

int TfrmRVTableSize::headerHeight() const
{
    return fontMetrics().height() + 4;
}

QPoint TfrmRVTableSize::gridOrigin() const
{
    return {Margin, Margin + headerHeight()};
}

QRect TfrmRVTableSize::CellRect(int row, int col) const
{
    const int size = cellSize();
    return {gridOrigin() + QPoint(col * size, row * size), QSize(size, size)};
}

// The area lies below the current last row, so it moves down whenever the grid gains rows.
QRect TfrmRVTableSize::CancelRect() const
{
    const int top = gridOrigin().y() + m_rows * cellSize() + Margin;
    return {Margin, top, m_cols * cellSize(), fontMetrics().height() + 8};
}

QSize TfrmRVTableSize::sizeHint() const
{
    const int width
        = std::max(m_cols * cellSize(), fontMetrics().horizontalAdvance(m_cancelCaption) + 16);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 to get a height.
    return {width + 2 * Margin, CancelRect().bottom() + 1 + Margin};
}

void TfrmRVTableSize::hover(const QPoint &local)
{
    const QPoint inGrid = local - gridOrigin();
    const int size = cellSize();
    int row = -1;
    int col = -1;
    // Checked before dividing, because integer division rounds towards zero and -5 / 20 would pass
    // for cell 0. Outside the grid both indexes stay -1.
    if (inGrid.x() >= 0 && inGrid.y() >= 0 && inGrid.x() < m_cols * size
        && inGrid.y() < m_rows * size) {
        row = inGrid.y() / size;
        col = inGrid.x() / size;
        // the grid grows while the pointer is on its last row or column
        const int rows = std::min(std::max(m_rows, row + 2), MaxRows);
        // On row index 4 of 5 rows, row + 2 gives 6 rows. The inner maximum keeps the grid from
        // shrinking when the pointer moves back, and index 24 stays at 25 rows.
        const int cols = std::min(std::max(m_cols, col + 2), MaxCols);
        if (rows != m_rows || cols != m_cols) {
            m_rows = rows;
            m_cols = cols;
            resize(sizeHint());
        }
    }
    if (row != m_row || col != m_col) {
        m_row = row;
        m_col = col;
        update();
    }
}

void TfrmRVTableSize::release(const QPoint &local)
{
    // Tested before hover, which may add rows and so move the cancel area. Existing cells keep
    // their place when the grid grows, so the cell test can follow it.
    if (CancelRect().contains(local)) {
        finish(true);
        return;
    }
    hover(local);
    // A release on the header or the margins chooses nothing and leaves the picker open.
    if (m_row >= 0 && m_col >= 0 && CellRect(m_row, m_col).contains(local))
        finish(false);
}

void TfrmRVTableSize::finish(bool cancelled)
{
    if (m_finished)
        return;
    m_finished = true;
    // Set before the callback's arguments are read: SelectedRow() and SelectedCol() give -1 while
    // this is true, as it is from the start.
    m_cancelled = cancelled;
    qApp->removeEventFilter(this);
    hide();
    if (m_callback)
        m_callback(cancelled, SelectedRow(), SelectedCol());
}

bool TfrmRVTableSize::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // Events for the picker itself go to its own handlers; handling them here too would process
    // them twice.
    if (m_finished || !widget || widget->window() == this)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        // a drag that began on the button that opened the picker
        hover(mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition().toPoint()));
        break;
    case QEvent::MouseButtonRelease: {
        const QPoint local
            = mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        // A release outside, such as a plain click on the opening button, passes through and
        // leaves the picker open. One inside is consumed, so the pressed widget does not see it.
        if (rect().contains(local)) {
            release(local);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
        // The press is not consumed, so the widget under it still reacts to the same click.
        finish(true);
        break;
    case QEvent::KeyPress:
        // Consumed so that the focused widget does not act on Esc as well.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            finish(true);
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void TfrmRVTableSize::mouseMoveEvent(QMouseEvent *event)
{
    hover(event->position().toPoint());
}

// A press only moves the selection; the release chooses, so the user can still drag to another
// cell.
void TfrmRVTableSize::mousePressEvent(QMouseEvent *event)
{
    hover(event->position().toPoint());
}

void TfrmRVTableSize::mouseReleaseEvent(QMouseEvent *event)
{
    release(event->position().toPoint());
}

void TfrmRVTableSize::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        finish(true);
    else
        QWidget::keyPressEvent(event);
}

void TfrmRVTableSize::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Window));
    painter.setPen(pal.color(QPalette::Shadow));
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's size, so it is
    // reduced to stay inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    painter.setPen(pal.color(QPalette::WindowText));
    const QString size
        = m_row >= 0 ? QStringLiteral("%1 x %2").arg(m_row + 1).arg(m_col + 1) : QString();
    painter.drawText(
        QRect(Margin, Margin, width() - 2 * Margin, headerHeight()), Qt::AlignCenter, size);

    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_cols; ++c) {
            const QRect cell = CellRect(r, c).adjusted(1, 1, -1, -1);
            // Everything from the top left to the hovered cell is highlighted: indexes 2 and 3
            // mark 3 x 4 cells, and -1 marks none.
            const bool chosen = r <= m_row && c <= m_col;
            painter.fillRect(cell, pal.color(chosen ? QPalette::Highlight : QPalette::Base));
            painter.setPen(pal.color(QPalette::Mid));
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
        }
    }

    const QRect cancel = CancelRect();
    const bool overCancel = cancel.contains(mapFromGlobal(QCursor::pos()));
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawRect(cancel.adjusted(0, 0, -1, -1));
    painter.setPen(pal.color(overCancel ? QPalette::Highlight : QPalette::WindowText));
    painter.drawText(cancel, Qt::AlignCenter, m_cancelCaption);
}

} // namespace platform
