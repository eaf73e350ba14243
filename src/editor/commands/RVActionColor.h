#pragma once

#include "editor/commands/RVActions.h"
#include "platform/editorpack/TfrmColor.h"
#include "platform/paint/CanvasColors.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

namespace office {

// The name a colour command's hint shows: text 241 for no colour, text 242 for the window,
// window text and button face colours, the name of one of the forty named colours, else
// "RGB(r,g,b)" of the resolved colour.
std::string ColorName(platform::TColor color);

enum TrvaColorInterface { rvacNone = 0, rvacColorDialog = 1, rvacAdvanced = 2 };

// Base of every command that applies a colour: directly, through the colour dialog, or through
// the pack's colour picker popping up under the button that called it.
class TrvActionCustomColor : public TrvAction
{
    Q_OBJECT

public:
    explicit TrvActionCustomColor(QObject *owner = nullptr);
    // A picker still open forgets this command first.
    ~TrvActionCustomColor() override;

    platform::TfrmColor *ColorForm() const { return m_colorForm; }
    platform::TColor Color() const { return m_color; }
    // With the panel's AddColorNameToHints the hint is localised again for the new colour.
    void setColor(platform::TColor color);
    std::function<void(QObject *sender)> OnHideColorPicker;
    std::function<void(QObject *sender)> OnShowColorPicker;
    TrvaColorInterface UserInterface = rvacAdvanced;
    platform::RichEditor *PickerEditor() const { return m_pickerEditor; }
    platform::TColor PickerDefaultColor = platform::clNone;
    QWidget *CallerControl() const { return m_callerControl; }
    void setCallerControl(QWidget *control) { m_callerControl = control; }

    void ExecuteTarget(QObject *target) override;
    void Localize() override;

    virtual void ApplyColor(platform::RichEditor &editor, int userData) = 0;
    virtual platform::TColor GetCurrentColor(platform::RichEditor &editor) = 0;

private:
    void ColorPickerClosed(platform::TfrmColor &form);

    QPointer<platform::TfrmColor> m_colorForm;
    platform::TColor m_color = platform::clNone;
    QPointer<platform::RichEditor> m_pickerEditor;
    QPointer<QWidget> m_callerControl;
};

} // namespace office
