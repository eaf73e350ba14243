#pragma once

#include <QWidget>

#include <functional>
#include <string>

namespace platform {

// The size picker of the quick table button: a grid of cells the user moves or drags over to
// choose rows and columns, shown at a screen point without taking the focus. It closes on a
// release over a cell, over its cancel area, on a press outside it or on Esc, and calls back
// once; destroying an open picker calls back nothing. The callback runs inside the picker's
// event handling, so its owner frees it with deleteLater, not from the callback.
class TfrmRVTableSize final : public QWidget
{
    Q_OBJECT
public:
    // cancelled, selected row index, selected column index (both -1 when cancelled)
    using TCloseCallback = std::function<void(bool, int, int)>;

    explicit TfrmRVTableSize(QWidget *parent = nullptr);
    ~TfrmRVTableSize() override;

    // The cancel area's caption (Windows-1252) and the font of the picker's texts. The character
    // set is only kept: Qt picks the glyphs by the text itself.
    void Init(const std::string &cancelCaption, const std::string &fontName, int charset);
    void SetCloseCallback(TCloseCallback callback);
    void ShowAt(const QPoint &screenPoint);

    bool Cancelled() const { return m_cancelled; }
    int SelectedRow() const { return m_cancelled ? -1 : m_row; }
    int SelectedCol() const { return m_cancelled ? -1 : m_col; }
    int Charset() const { return m_charset; }

    // The area of the cell in a row and column, and of the cancel area, in the picker's pixels.
    QRect CellRect(int row, int col) const;
    QRect CancelRect() const;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int cellSize() const;
    int headerHeight() const;
    QPoint gridOrigin() const;
    void hover(const QPoint &local);
    void release(const QPoint &local);
    void finish(bool cancelled);

    QString m_cancelCaption;
    int m_charset = 0;
    int m_rows = 5;
    int m_cols = 5;
    int m_row = -1;
    int m_col = -1;
    bool m_cancelled = true;
    bool m_finished = false;
    TCloseCallback m_callback;
};

} // namespace platform
