// The suite's painted controls under the desktop's light and dark palettes: every face gets a
// text colour that stands out from it.
#include "controls/edits/ChoiceEdit.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/MessageBoxForm.h"
#include "ui/Panels.h"

#include "WidgetEvents.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

using namespace widgets;

namespace {

// Fusion with the palette a dark desktop theme gives, for the lifetime of the scope.
class PaletteScope
{
public:
    // The current style and palette are recorded in the initialiser list, before the body replaces
    // them. The style is kept by name because QApplication owns the style object and deletes it on
    // a change.
    explicit PaletteScope(bool dark)
        : m_style(QApplication::style()->name())
        , m_palette(QApplication::palette())
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        if (!dark) {
            // Asked for after the style change, so this is Fusion's own light palette.
            QApplication::setPalette(QApplication::style()->standardPalette());
            return;
        }
        QPalette p;
        const QColor window(0x35, 0x35, 0x35);
        const QColor base(0x2A, 0x2A, 0x2A);
        // Without a colour group, setColor sets the role for active, inactive and disabled widgets
        // alike.
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::WindowText, Qt::white);
        p.setColor(QPalette::Base, base);
        p.setColor(QPalette::AlternateBase, window);
        p.setColor(QPalette::Text, Qt::white);
        p.setColor(QPalette::Button, window);
        p.setColor(QPalette::ButtonText, Qt::white);
        p.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
        p.setColor(QPalette::HighlightedText, Qt::black);
        QApplication::setPalette(p);
    }
    // Brings the style back first and the palette last, so the recorded palette has the final
    // word.
    ~PaletteScope()
    {
        QApplication::setStyle(QStyleFactory::create(m_style));
        QApplication::setPalette(m_palette);
    }
    // A copy would restore the style and palette a second time, possibly in the middle of another
    // scope.
    PaletteScope(const PaletteScope &) = delete;
    PaletteScope &operator=(const PaletteScope &) = delete;

private:
    QString m_style;
    QPalette m_palette;
};

// The grey difference between the face (the commonest colour of the area) and the pixel that
// differs most from it: the text's contrast.
int textContrast(const QImage &source, const QRect &area)
{
    // One pixel format without alpha makes equal colours compare equal as map keys.
    const QImage img = source.convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[img.pixel(x, y)];
    QRgb face = 0;
    int most = -1;
    // Starting from -1, the first colour is taken in any case; on a tie the lower colour value
    // stays. This relies on the text covering less of the area than its face does.
    for (const auto &[rgb, n] : counts)
        if (n > most) {
            most = n;
            face = rgb;
        }
    int contrast = 0;
    // The strongest pixel counts, so the blended edges of smoothed text do no harm. White on the
    // dark window colour 0x35 gives 255 - 53 = 202. An empty area gives 0.
    for (const auto &[rgb, n] : counts)
        contrast = std::max(contrast, std::abs(qGray(rgb) - qGray(face)));
    return contrast;
}

// A grabbed image with the text's place in that image's coordinates. It holds no widget, so the
// render functions can let their forms go on return.
struct Rendered
{
    QImage image;
    QRect textArea;
};

Rendered messageBoxText()
{
    TFSB_BOX box(nullptr, QSize(800, 600));
    box.Pmsg->show();
    box.setMessageHtml("Keine Rechnungen gefunden.");
    // The box is not shown here, so its layout has to be requested before the label has a
    // meaningful geometry.
    box.layoutForShow();
    const QImage image = box.grab().toImage();
    return {image, box.messageLabel->geometry().intersected(image.rect())};
}

Rendered questionButton()
{
    TFSB_BOX box(nullptr, QSize(800, 600));
    box.Pquestion->show();
    box.setMessageHtml("Sichern?");
    box.layoutForShow();
    // Only the button is grabbed, so its TextRect fits the image without any conversion.
    const QImage image = box.FB_BREAK1->grab().toImage();
    return {image, box.FB_BREAK1->TextRect().intersected(image.rect())};
}

Rendered checkBox()
{
    QWidget form;
    form.resize(200, 30);
    auto *box = new TsCheckBox(&form);
    box->setGeometry(0, 0, 180, 20);
    box->setCaption("senkrechte Linien");
    form.show();
    const QImage image = box->grab().toImage();
    // Begins at x = 19 to leave out the square with the tick, whose outline would otherwise pass
    // for the text's contrast.
    return {image, QRect(19, 1, 150, 18)};
}

Rendered focusedFlatButton()
{
    QDialog form;
    auto *button = new TFlatButton(&form);
    button->setGeometry(0, 0, 90, 25);
    button->setCaption("Finden");
    // A widget gets the keyboard focus only in an active window, so the form is activated first.
    testsupport::showActive(&form);
    button->setFocus();
    const QImage image = button->grab().toImage();
    return {image, button->TextRect().intersected(image.rect())};
}

Rendered choiceEditText()
{
    QWidget form;
    auto *edit = new TI_ChoiceEdit(&form);
    edit->SetButtonExist(false);
    edit->setGeometry(0, 0, 140, 22);
    edit->setText(QStringLiteral("4711"));
    form.show();
    const QImage image = edit->grab().toImage();
    // Stays three pixels inside the edge so that the frame's colours are not counted as text.
    return {image, QRect(3, 3, 100, 16)};
}

// The flat group box paints its own caption over the face, schemed or not.
Rendered groupBoxCaption(const QColor &schemeFace)
{
    QWidget form;
    form.resize(220, 80);
    auto *group = new TFlatGroupBox(&form);
    group->setGeometry(0, 0, 200, 60);
    group->setTitle(QStringLiteral("Ab Nummer oder Datum:"));
    // An invalid colour means that no scheme is applied and the palette decides.
    if (schemeFace.isValid())
        group->setColor(schemeFace);
    form.show();
    // The caption's place is known only to the style, so an option with the same title is filled
    // by hand and the style is asked for the label's rectangle.
    QStyleOptionGroupBox opt;
    opt.initFrom(group);
    opt.text = group->title();
    opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label = group->style()->subControlRect(
        QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, group);
    const QImage image = group->grab().toImage();
    return {image, label.intersected(image.rect())};
}

} // namespace

TEST(Readability, TextStandsOutFromItsFaceUnderLightAndDarkPalettes)
{
    // Functions instead of finished images: the widgets must be created after PaletteScope has set
    // the palette under test.
    const std::pair<const char *, std::function<Rendered()>> controls[] = {
        {"message box text", messageBoxText},
        {"Nein caption", questionButton},
        {"check box caption", checkBox},
        {"focused flat button", focusedFlatButton},
        {"choice edit text", choiceEditText},
        {"group box caption", [] { return groupBoxCaption(QColor()); }},
        {"group box caption on a dark scheme face",
         [] { return groupBoxCaption(QColor(0x20, 0x20, 0x60)); }},
    };
    for (const bool dark : {false, true}) {
        // Ends with each round, so the dark palette is set up from the original state and not on
        // top of the light one.
        const PaletteScope scope(dark);
        for (const auto &[name, render] : controls) {
            const Rendered r = render();
            // An empty area would give a contrast of 0 and look like unreadable text, so it is
            // reported as its own failure.
            ASSERT_FALSE(r.textArea.isEmpty()) << name;
            // Measured on a grey scale from 0 to 255.
            EXPECT_GE(textContrast(r.image, r.textArea), 100)
                << name << (dark ? " (dark palette)" : " (light palette)");
        }
    }
}
