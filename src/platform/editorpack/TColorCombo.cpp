/*
 * Fills a combo box with colour entries and ties its selection to a TColor. Each colour entry
 * holds its value under ColorRole, which SetColor searches and Color reads back; the last entry
 * has MoreRole instead and opens the dialog when activated. m_last notes index changes except
 * those to the dialog entry, so activatedAt has an index to return to.
 */
#include "platform/editorpack/TColorCombo.h"

#include "platform/editorpack/RvaMessages.h"
#include "platform/editorpack/TColorDialog.h"
#include "platform/editorpack/TfrmColor.h"

#include <QPainter>
#include <QPixmap>

#include <memory>

namespace platform {

namespace {

constexpr int ColorRole = Qt::UserRole + 1;
constexpr int MoreRole = Qt::UserRole + 2;

QIcon swatch(TColor color, const QWidget *widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    // Sizes are logical until scaled: a font height of 16 gives side 14, so ratio 2 allocates 28
    // device pixels.
    const int side = widget->fontMetrics().height() - 2;
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(toQColor(color));
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, side - 1, side - 1);
    return QIcon(pixmap);
}

} // namespace

TColorCombo::TColorCombo(TColor autoColor, QWidget *parent, int autoMessage)
    : QComboBox(parent)
{
    addColor(autoColor, RvaQText(autoMessage), count());
    for (const TRvaNamedColor &named : RvaNamedColors())
        addColor(named.Color, RvaQText(named.Message), count());
    addItem(RvaQText(rvam::MoreColors));
    setItemData(count() - 1, true, MoreRole);
    setMaxVisibleItems(16);
    connect(this, &QComboBox::activated, this, &TColorCombo::activatedAt);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0 || !itemData(index, MoreRole).toBool())
            m_last = index;
    });
}

int TColorCombo::addColor(TColor color, const QString &name, int at)
{
    insertItem(at, swatch(color, this), name, QVariant::fromValue(static_cast<int>(color)));
    setItemData(at, static_cast<int>(color), ColorRole);
    return at;
}

void TColorCombo::SetColor(TColor color)
{
    // Values are compared exactly and the first match wins, so a named colour equal to the
    // automatic one selects entry 0.
    for (int i = 0; i < count(); ++i) {
        const QVariant value = itemData(i, ColorRole);
        if (value.isValid() && value.toInt() == color) {
            setCurrentIndex(i);
            return;
        }
    }
    const std::uint32_t rgb = ColorToRGB(color);
    const QString name = QStringLiteral("RGB(%1,%2,%3)")
                             .arg(GetRValue(rgb))
                             .arg(GetGValue(rgb))
                             .arg(GetBValue(rgb));
    // Inserting at count() - 1 keeps the dialog entry last: with 18 entries the new one gets index
    // 17 and the dialog entry moves to 18.
    setCurrentIndex(addColor(color, name, count() - 1));
}

TColor TColorCombo::Color() const
{
    const int index = currentIndex();
    return index < 0 ? clNone : static_cast<TColor>(itemData(index, ColorRole).toInt());
}

void TColorCombo::activatedAt(int index)
{
    if (!itemData(index, MoreRole).toBool())
        return;
    // Without a dialog from SetColorDialog, a temporary one serves this call and its custom
    // colours are lost afterwards.
    std::unique_ptr<TColorDialog> own;
    TColorDialog *dialog = m_dialog;
    if (!dialog) {
        own = std::make_unique<TColorDialog>();
        dialog = own.get();
    }
    const int previous = m_last;
    if (previous >= 0)
        dialog->Color = Color();
    setCurrentIndex(previous);
    if (dialog->Execute(window()))
        SetColor(dialog->Color);
}

} // namespace platform
