#pragma once

#include "platform/paint/CanvasColors.h"

#include <QComboBox>

namespace platform {

class TColorDialog;

// A colour box: the automatic colour, the named colours and "more colours" that opens the
// colour dialog. Without a selection it is indeterminate (a mixed colour).
class TColorCombo final : public QComboBox
{
    Q_OBJECT
public:
    // autoColor is what the automatic entry stands for (clWindowText for text), autoMessage
    // the number of its name.
    explicit TColorCombo(TColor autoColor, QWidget *parent = nullptr, int autoMessage = 242);

    void SetColorDialog(TColorDialog *dialog) { m_dialog = dialog; }
    bool isIndeterminate() const { return currentIndex() < 0; }
    void setIndeterminate() { setCurrentIndex(-1); }
    // Selects the colour's entry, adding one for a colour that has none.
    void SetColor(TColor color);
    TColor Color() const;

private:
    int addColor(TColor color, const QString &name, int at);
    void activatedAt(int index);

    TColorDialog *m_dialog = nullptr;
    int m_last = -1;
};

} // namespace platform
