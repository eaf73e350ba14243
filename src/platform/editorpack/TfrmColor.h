#pragma once

#include "platform/paint/CanvasColors.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

namespace platform {

class TColorDialog;

// One of the editor's named colours: the number of its name in the message table and its value.
struct TRvaNamedColor
{
    int Message;
    TColor Color;
};
// The forty named colours, in the order the picker shows them and names are looked up.
const std::array<TRvaNamedColor, 40> &RvaNamedColors();

// A colour swatch of the picker: paints its colour and a frame when it is the selected one.
class TColorSwatch final : public QAbstractButton
{
    Q_OBJECT
public:
    TColorSwatch(TColor color, const QString &name, QWidget *parent);
    TColor color() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TColor m_color;
};

// The non-modal colour picker that pops up under a toolbar button: the named colours, a
// default entry, a "no colour" entry and a button to the full colour dialog. It never takes the
// focus from the editor that opened it; a click on a colour chooses it and closes the picker, a
// click elsewhere or Esc closes it without a choice. Closing calls OnClose once, then the form
// deletes itself.
class TfrmColor final : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmColor(QWidget *parent = nullptr);
    ~TfrmColor() override;

    // The default colour offered, the dialog behind "more colours" (nullptr: a dialog of its
    // own), the value that stands for no colour and the colour selected at the start.
    void Init(TColor defaultColor, TColorDialog *colorDialog, TColor noColor, TColor selected);
    // Shows the picker under the screen rectangle (above it when there is no room below);
    // without a rectangle at the mouse position.
    void PopupAt(const QRect &screenRect);
    void Popup();
    // Closes it without a choice (a second click on the opening button).
    void ClosePicker();

    bool ColorChosen() const { return m_chosen; }
    TColor ChosenColor() const { return m_chosenColor; }

    std::function<void(TfrmColor &)> OnClose;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void choose(TColor color);
    void moreColors();
    void finish();

    TColor m_default = clNone;
    TColor m_noColor = clNone;
    TColor m_selected = clNone;
    TColorDialog *m_dialog = nullptr;
    bool m_chosen = false;
    TColor m_chosenColor = clNone;
    bool m_finished = false;
    bool m_inDialog = false;
    TColorSwatch *m_defaultSwatch = nullptr;
    std::array<TColorSwatch *, 40> m_swatches{};
};

} // namespace platform
