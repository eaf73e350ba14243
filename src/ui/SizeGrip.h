#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

class QPainter;

namespace widgets {

// A grip in the bottom-right corner of a target widget (a panel or the form): it paints the
// grip over the target and lets the user size the window from it. It hooks the target's events
// instead of being a child, so the target's layout does not change.
class TSizeGrip : public QObject
{
    Q_OBJECT

public:
    enum TSizeGripStyle { sgsClassic, sgsWinXP };
    // The answers of the corner hit test.
    enum HitTestResult { htNowhere = 0, htBottomLeft = 16, htBottomRight = 17 };

    // The owner, when it is a widget, becomes the target.
    explicit TSizeGrip(QObject *owner);
    ~TSizeGrip() override;

    QWidget *TargetControl() const { return m_target; }
    void setTargetControl(QWidget *target);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool value);
    TSizeGripStyle Style() const { return m_style; }
    void setStyle(TSizeGripStyle style);
    bool Attached() const { return m_attached; }

    // The grip's rectangle in the target's coordinates; empty when detached.
    QRect GripRect() const { return m_gripRect; }
    // What the corner answers for a point in screen coordinates.
    HitTestResult HitTest(const QPoint &globalPos) const;

protected:
    virtual QRect GetGripRect() const;
    virtual void PaintGrip(QPainter &p, const QRect &r);
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void attach();
    void detach();
    void invalidateGrip();
    bool rightToLeft() const;

    QPointer<QWidget> m_target;
    bool m_enabled = true;
    TSizeGripStyle m_style = sgsClassic;
    bool m_attached = false;
    QRect m_gripRect;
    bool m_sizing = false;
    QPoint m_sizingStart;
    QSize m_sizingStartSize;
    QPoint m_sizingStartPos;
    bool m_cursorSet = false;
};

// The grip in the dotted style the suite's dialogs use.
class TSizeGripXP final : public TSizeGrip
{
    Q_OBJECT

public:
    explicit TSizeGripXP(QObject *owner);
};

} // namespace widgets
