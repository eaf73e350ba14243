#pragma once

#include <QRect>
#include <QScrollBar>

namespace widgets {

// A grid's scroll bar that repaints only when what it shows changes: a grid of many records
// sets its value on every key, while the thumb moves a pixel only every few hundred records.
class GridScrollBar final : public QScrollBar
{
public:
    explicit GridScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What the bar's picture depends on besides its hover and press states, which repaint
    // by their own events: the thumb's place and size and whether either end is reached.
    struct Look
    {
        QRect thumb;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look &) const = default;
    };
    Look look() const;

    Look m_painted;
    bool m_hasPainted = false;
};

} // namespace widgets
