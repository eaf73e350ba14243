/*
 * Applies a colour scheme to a form and checks that its entries for a shared base edit reach a
 * float edit and a combo box placed on it.
 */
#include "controls/edits/ComboBox.h"
#include "controls/edits/FloatEdit.h"
#include "core/ColorScheme.h"
#include "platform/paint/CanvasColors.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace widgets;

TEST(EditScheme, ColourAndFrameReachTheFloatAndTheComboEdit)
{
    QWidget form;
    auto *number = new TI_FloatEdit(&form);
    auto *combo = new TI_CustomComboBox(&form);
    // The keys name the base class, not the two classes built here, so inheritance has to carry
    // them over.
    const core::ColorScheme scheme = core::ColorScheme::fromText(
        "TDCCustomChoiceEdit_Color=clYellow\r\nTDCCustomChoiceEdit_DrawStyle=1\r\n");
    core::ApplyColorScheme(&form, scheme, std::string());
    for (TI_CustomChoiceEdit *edit :
         {static_cast<TI_CustomChoiceEdit *>(number), static_cast<TI_CustomChoiceEdit *>(combo)}) {
        EXPECT_EQ(edit->Color(), platform::clYellow) << edit->metaObject()->className();
        EXPECT_EQ(edit->DrawStyle(), fsFlat) << edit->metaObject()->className();
        // Checks that the colour also reached the palette Qt paints with.
        EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::yellow));
    }
}
