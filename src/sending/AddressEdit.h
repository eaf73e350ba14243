#pragma once

#include <QBrush>
#include <QColor>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>

#include <string>
#include <vector>

class QPainter;

namespace office {

class TAddressEditPainter;

// The address edit of the send dialog: a line edit that lets its painter mark the addresses
// whenever the text, the selection, the size or the focus changes and after it has painted.
class TDCChoiceEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TDCChoiceEdit(QWidget *parent = nullptr);

    // Not owned; nullptr gives the plain edit.
    void setPainter(TAddressEditPainter *painter);
    TAddressEditPainter *Painter() const { return m_painter; }

    // The x of the left edge of character `index` of the shown text, in widget coordinates,
    // the horizontal scroll included.
    int characterX(int index) const;
    int textTop() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void update1();

    TAddressEditPainter *m_painter = nullptr;
};

// One address span with its two pixel positions in the edit.
struct TAddressSpanPos
{
    int X1 = 0; // the left edge of its first character
    int X2 = 0; // the left edge of the character after it, plus 2
};

// Marks the addresses of an address edit: red separator lines in the edit's background, red
// frames around the addresses after the edit has painted, a blue frame when there is none.
class TAddressEditPainter final
{
public:
    TAddressEditPainter(QWidget *panel, TDCChoiceEdit *edit);
    ~TAddressEditPainter();
    TAddressEditPainter(const TAddressEditPainter &) = delete;
    TAddressEditPainter &operator=(const TAddressEditPainter &) = delete;

    enum Mode { FocusChanged = 0, TextChanged = 1, Painted = 2 };
    // Modes 0 and 1 renew the background; mode 2 draws the frames with `painter` (the edit's
    // own painter during its paint event).
    void Update(int mode, QPainter *painter = nullptr);

    // The position of character `index`; at or past the end, the last character's position
    // moved right by its width. Index 0 of an empty text gives (0, 0).
    QPoint CharPos(int index, const QString &text) const;

    std::vector<TAddressSpanPos> SpanPositions() const;
    const std::string &PositionKey() const { return m_positionKey; }
    bool HasBrush() const { return m_hasBrush; }
    // Counts the background renewals that redrew the edit.
    int RedrawCount() const { return m_redraws; }

private:
    QPixmap Bitmap;
    QPointer<TDCChoiceEdit> Edit;
    QPointer<QWidget> Panel; // kept for the dialog; not used here
    std::string m_positionKey;
    QColor m_editColor;
    bool m_hasBrush = false;
    int m_redraws = 0;
};

} // namespace office
