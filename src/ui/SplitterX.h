#pragma once

#include <QColor>
#include <QSplitter>
#include <QSplitterHandle>

namespace widgets {

class TSplitterX;

// The bar of a TSplitterX: its colour, a light edge and a centred grip.
class TSplitterXHandle final : public QSplitterHandle
{
    Q_OBJECT

public:
    TSplitterXHandle(Qt::Orientation orientation, TSplitterX *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The suite's splitter between panes: a light yellow bar 5 pixels wide with a grip, panes
// that follow the bar while it is dragged and stop at their minimum size instead of
// collapsing.
class TSplitterX final : public QSplitter
{
    Q_OBJECT

public:
    explicit TSplitterX(Qt::Orientation orientation, QWidget *parent = nullptr);
    explicit TSplitterX(QWidget *parent = nullptr)
        : TSplitterX(Qt::Horizontal, parent)
    {}

    QColor Color() const { return m_color; }
    void setColor(const QColor &color);
    QColor GripColor() const { return m_gripColor; }
    void setGripColor(const QColor &color);

protected:
    QSplitterHandle *createHandle() override;

private:
    QColor m_color{0xFE, 0xF5, 0xBC};
    QColor m_gripColor{0x80, 0x80, 0x80};
};

} // namespace widgets
