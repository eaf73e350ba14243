#pragma once

#include "editor/commands/RVActionProperty.h"
#include "platform/editorpack/TOpenDialog.h"

class QGroupBox;
class QLabel;
class QTabWidget;
class QWidget;

namespace platform {
class TColorCombo;
}
namespace widgets {
class TFlatButton;
class TI_ChoiceEdit;
class TsCheckBox;
} // namespace widgets

namespace office {

// "Link einfügen, ändern": the text and target of a link on the page "Link", its normal and
// hover colours on the page "Text Attribute". In read-only mode it only shows the link.
class TTRVActionPropertyHyperLink final : public TTBaseRVActionProperty
{
    Q_OBJECT

public:
    explicit TTRVActionPropertyHyperLink(QWidget *parent = nullptr);

    static constexpr int HelpContext = 90400;

    QTabWidget *PageControl1;
    QWidget *tsLink;
    QWidget *tsAttributes;
    QLabel *lblText;
    widgets::TI_ChoiceEdit *txtText;
    QLabel *lblTarget;
    widgets::TI_ChoiceEdit *txtTarget;
    QGroupBox *gbNormal;
    QLabel *lblTextColor;
    platform::TColorCombo *cmbText;
    QLabel *lblTextBack;
    platform::TColorCombo *cmbTextBack;
    QGroupBox *gbHover;
    QLabel *lblHoverText;
    platform::TColorCombo *cmbHoverText;
    QLabel *lblHoverTextBack;
    platform::TColorCombo *cmbHoverTextBack;
    widgets::TsCheckBox *cbAsNormal;
    widgets::TFlatButton *btnOk;
    widgets::TFlatButton *btnCancel;
    platform::TOpenDialog OpenDialog;
    widgets::TFlatButton *OkButton;

    // The target's ellipsis button and check glyph, and the "Standard" box, as a click runs
    // them.
    void TargetButtonClick();
    void TargetCheckClick();
    void AsNormalClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void EditChange();
    void btnOkClick();
};

} // namespace office
