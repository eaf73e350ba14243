#pragma once

#include <QColor>
#include <QFrame>
#include <QGroupBox>

namespace widgets {

// A panel whose face the colour scheme sets by name: "Color" fills it, and its text colour
// follows the face so captions on it stay readable. TFlatPanel and TPanel are the class names
// the scheme file uses.
class TFlatPanel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE setColor)

public:
    explicit TFlatPanel(QWidget *parent = nullptr);

    QColor Color() const;
    void setColor(const QColor &color);
};

// The plain panel of the scheme's class table ("TPanel_Color").
class TPanel : public TFlatPanel
{
    Q_OBJECT

public:
    using TFlatPanel::TFlatPanel;
};

// A group box whose face the colour scheme sets by name ("TFlatGroupBox_Color").
class TFlatGroupBox : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE setColor)

public:
    explicit TFlatGroupBox(QWidget *parent = nullptr);

    QColor Color() const;
    void setColor(const QColor &color);
};

// Fills a widget with a face colour and gives it the text colour that goes with it.
void SetFaceColor(QWidget *widget, const QColor &color);

} // namespace widgets
