#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QFrame;
class QTableWidget;

namespace widgets {

class TFlatButton;

// The cells of a symbol list: each byte one cell, a text in parentheses one cell (an unclosed
// group takes the rest), laid out row by row in the smallest number of columns whose square
// reaches the list's length in bytes.
struct SymbolLayout
{
    struct Cell
    {
        int col = 0;
        int row = 0;
        std::string text; // Windows-1252
    };
    int colCount = 1;
    int rowCount = 1;
    std::vector<Cell> cells;
};
SymbolLayout LayoutSymbols(const std::string &chars);

// The list the symbol dialog offers when the user has none: 68 bytes of Windows-1252.
const std::string &DefaultSymbolChars();

inline constexpr const char *SymbolGridXYKey = "TSymbolDlg.Grid.XY";
inline constexpr const char *SymbolCharsKey = "TSymbolDlg.ASCII.Chars";

// "Symbol einfügen": a grid of special characters and short groups from the user-mode
// settings; the confirmed cell's text goes to OnSymbol.
class TSymbolDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TSymbolDlg(QWidget *parent = nullptr);
    ~TSymbolDlg() override;

    // Called with the chosen cell's text (Windows-1252) when the user confirms.
    std::function<void(const std::string &text)> OnSymbol;

    QTableWidget *Grid = nullptr;
    QFrame *Panel2 = nullptr;
    QFrame *Panel3 = nullptr;
    TFlatButton *FCancel = nullptr;
    TFlatButton *fok = nullptr;

    // The text of a cell; empty outside the list.
    std::string CellText(int col, int row) const;
    // Reads the keys and fills the grid (once, when first shown).
    void FormShow();
    void fokClick();
    void FCancelClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class SymbolCellDelegate;
    std::vector<std::vector<std::string>> m_cells; // [row][col]
    bool m_shown = false;
};

} // namespace widgets
