#pragma once

#include <QColor>
#include <QFrame>
#include <QGroupBox>

namespace widgets {

// A flat panel: a face the colour scheme sets by name ("Color"; captions on it follow the face
// so they stay readable) inside a one-pixel edge, ColorHighLight above and left, ColorShadow
// below and right. TFlatPanel is the class name the scheme file uses.
class TFlatPanel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE setColor)
    Q_PROPERTY(QColor ColorHighLight READ ColorHighLight WRITE setColorHighLight)
    Q_PROPERTY(QColor ColorShadow READ ColorShadow WRITE setColorShadow)

public:
    explicit TFlatPanel(QWidget *parent = nullptr);

    QColor Color() const;
    void setColor(const QColor &color);
    QColor ColorHighLight() const { return m_highlight; }
    void setColorHighLight(const QColor &color);
    QColor ColorShadow() const { return m_shadow; }
    void setColorShadow(const QColor &color);

protected:
    void paintEvent(QPaintEvent *e) override;
    // Draws the panel's edge inside Rect and returns what is left inside it.
    virtual QRect drawEdges(QPainter &painter, QRect rect);
    void drawBevel(QPainter &painter, QRect &rect, bool raised) const;

private:
    QColor m_highlight;
    QColor m_shadow;
};

// The plain panel of the scheme's class table ("TPanel_Color", "TPanel_BevelOuter"): an outer
// and an inner bevel, each none, lowered, raised or space, in the platform's ordinal numbers.
class TPanel : public TFlatPanel
{
    Q_OBJECT
    Q_PROPERTY(int BevelOuter READ BevelOuter WRITE setBevelOuter)
    Q_PROPERTY(int BevelInner READ BevelInner WRITE setBevelInner)

public:
    enum Bevel { bvNone, bvLowered, bvRaised, bvSpace };

    explicit TPanel(QWidget *parent = nullptr);

    int BevelOuter() const { return m_outer; }
    void setBevelOuter(int bevel);
    int BevelInner() const { return m_inner; }
    void setBevelInner(int bevel);

protected:
    QRect drawEdges(QPainter &painter, QRect rect) override;

private:
    void drawOne(QPainter &painter, QRect &rect, int bevel) const;

    int m_outer = bvRaised;
    int m_inner = bvNone;
};

// A group box whose face ("TFlatGroupBox_Color") and flat one-pixel border
// ("TFlatGroupBox_ColorBorder") the colour scheme sets by name.
class TFlatGroupBox : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE setColor)
    Q_PROPERTY(QColor ColorBorder READ ColorBorder WRITE setColorBorder)

public:
    explicit TFlatGroupBox(QWidget *parent = nullptr);

    QColor Color() const;
    void setColor(const QColor &color);
    QColor ColorBorder() const { return m_border; }
    void setColorBorder(const QColor &color);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QColor m_border;
};

// Fills a widget with a face colour and gives it the text colour that goes with it.
void SetFaceColor(QWidget *widget, const QColor &color);

} // namespace widgets
