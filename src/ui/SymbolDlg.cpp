/*
 * Shows a grid of symbols and passes the text of the current cell to OnSymbol when the user
 * confirms. The constructor builds the widgets; the first showEvent runs FormShow, which reads the
 * stored cell size and characters, has LayoutSymbols cut the string into cells and fills m_cells
 * and the grid. The delegate and fokClick both read through CellText, so m_cells decides what is
 * drawn and what is inserted. Double click, F3, Enter in the grid and the "Fertig" button all end
 * in fokClick, Escape and "Abbruch" in FCancelClick.
 */
#include "ui/SymbolDlg.h"

#include "core/UserMode.h"
#include "platform/paint/Canvas.h"
#include "platform/paint/CanvasColors.h"
#include "platform/text/Cp1252.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/Logging.h"
#include "ui/ModalOwner.h"
#include "ui/ModalResult.h"
#include "ui/Monitors.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace widgets {

namespace {

constexpr int defaultCellSize = 30;
constexpr int minCellSize = 20;
constexpr int maxCellSize = 50;
constexpr int panel2Height = 41;
constexpr int gridLineWidth = 1;
constexpr platform::TColor selectedCellColor = 0xFF8000;

// A cross for "Abbruch" and a tick for "Fertig", drawn at 16 x 16.
QImage buttonGlyph(bool ok)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; without the fill the smoothed strokes would blend with
    // them.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(ok ? QColor(0, 128, 0) : QColor(192, 0, 0), 2.5);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    if (ok) {
        p.drawLine(QPointF(3, 8.5), QPointF(6.5, 12));
        p.drawLine(QPointF(6.5, 12), QPointF(13, 4));
    } else {
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    }
    return image;
}

} // namespace

const std::string &DefaultSymbolChars()
{
    static const std::string chars = [] {
        std::string s;
        for (int b = 0x84; b <= 0x8B; ++b)
            s += static_cast<char>(b);
        for (int b = 0x91; b <= 0x99; ++b)
            s += static_cast<char>(b);
        s += '\x9B';
        for (int b = 0xA2; b <= 0xBF; ++b)
            s += static_cast<char>(b);
        s += "\xD7\xD8\xF8\xF7";
        // Brackets make LayoutSymbols put several characters into one cell, so these eight bytes
        // become two cells.
        s += "(m\xB2)(m\xB3)";
        s += "\x8D\xBC\xBD\xBE\xB2\xB3\xB0\xD8";
        return s;
    }();
    return chars;
}

SymbolLayout LayoutSymbols(const std::string &chars)
{
    SymbolLayout layout;
    int cols = 0;
    // The column count is the square root of the length, rounded up. It counts bytes, brackets
    // included: the default string has 68 bytes and gets 9 columns, though it yields only 62
    // cells, which fill 7 rows and leave the last place blank.
    while (static_cast<std::size_t>(cols) * static_cast<std::size_t>(cols) < chars.size())
        ++cols;
    // An empty string leaves cols at 0; the grid still gets one column and one row, without a cell
    // in it.
    layout.colCount = std::max(cols, 1);
    layout.rowCount = 1;
    int c = 0;
    int r = 0;
    std::size_t i = 0;
    while (i < chars.size()) {
        // A new row starts only when another cell is waiting, so a full last row is not followed
        // by an empty one: 4 characters give 2 rows of 2.
        if (c >= layout.colCount) {
            ++layout.rowCount;
            ++r;
            c = 0;
        }
        std::string text;
        if (chars[i] == '(') {
            // A group runs to the next closing bracket, or to the end of the string when there is
            // none. "a(bc)d" gives the cells "a", "bc" and "d"; "()" gives an empty cell that
            // still takes a place.
            const std::size_t close = chars.find(')', i + 1);
            const std::size_t end = close == std::string::npos ? chars.size() : close;
            text = chars.substr(i + 1, end - i - 1);
            i = close == std::string::npos ? chars.size() : close + 1;
        } else {
            text = chars.substr(i, 1);
            ++i;
        }
        layout.cells.push_back({c, r, std::move(text)});
        ++c;
    }
    return layout;
}

// The form draws the cells: its own colours for the current cell, and a font that shrinks
// for a text wider than the cell.
class SymbolCellDelegate final : public QStyledItemDelegate
{
public:
    explicit SymbolCellDelegate(TSymbolDlg *dialog)
        : QStyledItemDelegate(dialog)
        , m_dialog(dialog)
    {}

    // The highlight follows the grid's current cell, the one fokClick reads, and not the selection
    // state in option, so what looks chosen is what gets inserted.
    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QTableWidget *grid = m_dialog->Grid;
        const bool selected
            = index.row() == grid->currentRow() && index.column() == grid->currentColumn();
        const QRect rect = option.rect;
        // The view uses one painter for many cells; save and restore keep this cell's font and pen
        // out of the next one.
        painter->save();
        painter->fillRect(rect,
                          selected ? platform::toQColor(selectedCellColor) : QColor(Qt::white));
        const QString text
            = platform::Cp1252::toQString(m_dialog->CellText(index.column(), index.row()));
        // Every cell starts from the grid's font; only its own text makes it smaller.
        QFont font = grid->font();
        // pixelSize() is -1 for a font that was set in points, hence the fallback.
        const int pixels = font.pixelSize() > 0 ? font.pixelSize() : 19;
        // The size shrinks in whole points at 96 dpi: 19 pixels count as 14 points, and the first
        // step down to 13 sets 17 pixels. The loop ends at 4 points even if the text is still too
        // wide.
        int points = static_cast<int>(std::lround(pixels * 72.0 / 96.0));
        while (QFontMetrics(font).horizontalAdvance(text) > grid->columnWidth(index.column())
               && points > 4) {
            --points;
            font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))));
        }
        painter->setFont(font);
        painter->setPen(selected ? Qt::white : Qt::black);
        painter->drawText(rect, Qt::AlignCenter, text);
        if (selected && grid->hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(grid);
            focus.rect = rect.adjusted(1, 1, -1, -1);
            focus.backgroundColor = platform::toQColor(selectedCellColor);
            grid->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, grid);
        }
        painter->restore();
    }

private:
    TSymbolDlg *m_dialog;
};

TSymbolDlg::TSymbolDlg(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SymbolDlg"));
    setWindowTitle(platform::Cp1252::toQString("Symbol einf\xFC"
                                               "gen"));
    QFont formFont(QString::fromLatin1(platform::DefaultFontName));
    formFont.setPixelSize(11);
    setFont(formFont);
    setMinimumSize(180, 100);
    resize(172, 83);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setAccessibleName(QStringLiteral("Symbole"));
    Grid->setFrameShape(QFrame::NoFrame);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    // The header's own minimum can be larger than a small cell and would then override the size
    // FormShow sets.
    Grid->horizontalHeader()->setMinimumSectionSize(1);
    Grid->verticalHeader()->setMinimumSectionSize(1);
    Grid->setShowGrid(true);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab then leaves the grid for the buttons instead of stepping from cell to cell.
    Grid->setTabKeyNavigation(false);
    // A view does not own its delegate; the dialog, as its parent, deletes it.
    Grid->setItemDelegate(new SymbolCellDelegate(this));
    QFont gridFont(QStringLiteral("Verdana"));
    gridFont.setPixelSize(19);
    gridFont.setBold(true);
    Grid->setFont(gridFont);
    Grid->installEventFilter(this);
    layout->addWidget(Grid, 1);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(panel2Height);
    auto *bottom = new QHBoxLayout(Panel2);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch(1);
    Panel3 = new QFrame(Panel2);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto *buttons = new QHBoxLayout(Panel3);
    // The margins and the button height add up to the height of Panel2: 8 + 25 + 8 = 41. Change
    // them together with panel2Height.
    buttons->setContentsMargins(4, 8, 6, 8);
    buttons->setSpacing(4);
    FCancel = new TFlatButton(Panel3);
    FCancel->setObjectName(QStringLiteral("FCancel"));
    FCancel->setCaption("&Abbruch");
    FCancel->setGlyph(buttonGlyph(false));
    FCancel->setLayout(TFlatButton::blGlyphLeft);
    FCancel->OnClick = [this](TFlatButton *) { FCancelClick(); };
    fok = new TFlatButton(Panel3);
    fok->setObjectName(QStringLiteral("fok"));
    fok->setCaption("&Fertig");
    fok->setGlyph(buttonGlyph(true));
    fok->setLayout(TFlatButton::blGlyphLeft);
    fok->OnClick = [this](TFlatButton *) { fokClick(); };
    for (TFlatButton *button : {FCancel, fok}) {
        button->setFixedSize(76, 25);
        // Key presses go to the focused control, so the dialog has to filter each button as well
        // as the grid to catch Escape and F3 first.
        button->installEventFilter(this);
        buttons->addWidget(button);
    }
    bottom->addWidget(Panel3);
    layout->addWidget(Panel2);

    // The cell's position can be ignored, because the mouse press has already made it the current
    // cell.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { fokClick(); });

    SetFormPosition(this, FormPosition::ScreenCenter);
    SetupForm(this, true);
}

TSymbolDlg::~TSymbolDlg() = default;

// Takes the column first, while m_cells is indexed by row first. A position outside the cells
// gives an empty string; that covers the -1 the grid reports without a current cell, and the time
// before FormShow has filled m_cells.
std::string TSymbolDlg::CellText(int col, int row) const
{
    if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= m_cells.size())
        return {};
    const auto &line = m_cells[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(col) < line.size() ? line[static_cast<std::size_t>(col)]
                                                       : std::string();
}

void TSymbolDlg::FormShow()
{
    const int stored = core::UserModeReadInteger(SymbolGridXYKey, defaultCellSize, {}, true);
    // A stored size outside 20 to 50 is pulled to the nearer limit: 10 becomes 20, 80 becomes 50.
    const int size = std::clamp(stored, minCellSize, maxCellSize);
    Grid->horizontalHeader()->setDefaultSectionSize(size);
    Grid->verticalHeader()->setDefaultSectionSize(size);

    std::string chars = core::UserModeReadString(SymbolCharsKey, DefaultSymbolChars(), {}, true);
    // A value stored as empty counts as not set; otherwise the grid would be a single blank cell.
    if (chars.empty())
        chars = DefaultSymbolChars();
    const SymbolLayout cells = LayoutSymbols(chars);
    Grid->setColumnCount(cells.colCount);
    Grid->setRowCount(cells.rowCount);
    // The whole rectangle is filled with empty strings first, so the places after the last symbol
    // exist and read as empty.
    m_cells.assign(static_cast<std::size_t>(cells.rowCount),
                   std::vector<std::string>(static_cast<std::size_t>(cells.colCount)));
    // Every place needs an item before the next loop, since Grid->item() returns null where none
    // was set.
    for (int r = 0; r < cells.rowCount; ++r)
        for (int c = 0; c < cells.colCount; ++c)
            Grid->setItem(r, c, new QTableWidgetItem());
    for (const SymbolLayout::Cell &cell : cells.cells) {
        m_cells[static_cast<std::size_t>(cell.row)][static_cast<std::size_t>(cell.col)] = cell.text;
        // The item's text is what a screen reader announces; the form paints the cell.
        Grid->item(cell.row, cell.col)->setText(platform::Cp1252::toQString(cell.text));
    }
    // Gives fokClick a cell to read even if the user confirms without moving.
    Grid->setCurrentCell(0, 0);

    // The grid's cells and lines, one row and column more for the frame, and the buttons.
    const int height = (size + gridLineWidth) * (cells.rowCount + 1) + panel2Height + 15;
    // The default characters at size 30 make 9 columns and 7 rows: 31 * 10 + 10 = 320 wide and 31
    // * 8 + 41 + 15 = 304 high.
    const int width = (size + gridLineWidth) * (cells.colCount + 1) + 10;
    // A dialog border: the user does not size the form.
    setFixedSize(std::max(width, 180), std::max(height, 100));
    // Centred on the monitor it was placed on; one that straddles two (placed by the platform,
    // centred on the whole desktop) goes where a form without an active one goes.
    const int monitor = MonitorOfRect(FormBounds(this));
    // Centring depends on the final size, so this comes after setFixedSize. A negative answer from
    // ChooseMonitor becomes monitor 0.
    PlaceFormOnMonitor(this, monitor >= 0 ? monitor : std::max(0, ChooseMonitor()), true);
}

void TSymbolDlg::fokClick()
{
    const std::string text = CellText(Grid->currentColumn(), Grid->currentRow());
    // An empty cell (the end of the last row) has nothing to insert; the clipboard stays.
    if (OnSymbol && !text.empty())
        OnSymbol(text);
    done(mrOk);
}

void TSymbolDlg::FCancelClick()
{
    done(mrCancel);
}

void TSymbolDlg::showEvent(QShowEvent *event)
{
    // Only the first show reads the settings and builds the grid; showing the same dialog again
    // keeps its cells and the current one.
    if (!m_shown) {
        m_shown = true;
        KeepModalWithOwner(this);
        FormShow();
        Grid->setFocus(Qt::ActiveWindowFocusReason);
    }
    QDialog::showEvent(event);
}

void TSymbolDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F3) {
        fokClick();
        return;
    }
    // QDialog would answer Escape with reject() and its own result code; handling it here makes
    // the result mrCancel.
    if (event->key() == Qt::Key_Escape) {
        FCancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TSymbolDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The form sees the keys before its controls do.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            FCancelClick();
            return true;
        }
        // Enter confirms only in the grid, so pressing it on the focused "Abbruch" button does not
        // insert a symbol. Returning true ends the key's way here; passed on, it could reach
        // keyPressEvent and run fokClick a second time.
        if (key == Qt::Key_F3
            || (watched == Grid && (key == Qt::Key_Return || key == Qt::Key_Enter))) {
            fokClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace widgets
