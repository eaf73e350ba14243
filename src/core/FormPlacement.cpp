#include "core/FormPlacement.h"

#include "core/UiServices.h"
#include "platform/Cp1252.h"
#include "platform/FormatSettings.h"
#include "platform/MonitorSource.h"

#include <QSplitter>
#include <QWidget>

#include <algorithm>

namespace core {

namespace {

int stretchOf(const QSplitter *splitter, int index)
{
    const QSizePolicy policy = splitter->widget(index)->sizePolicy();
    return splitter->orientation() == Qt::Horizontal ? policy.horizontalStretch()
                                                     : policy.verticalStretch();
}

} // namespace

int TSplitterHelper::sizedPane() const
{
    if (!m_splitter)
        return -1;
    std::vector<int> visible;
    for (int i = 0; i < m_splitter->count(); ++i)
        if (!m_splitter->widget(i)->isHidden())
            visible.push_back(i);
    if (visible.size() < 2)
        return -1;
    for (const int i : visible)
        if (stretchOf(m_splitter, i) == 0)
            return i;
    return visible.front();
}

int TSplitterHelper::GetSize() const
{
    const int pane = sizedPane();
    if (pane < 0)
        return -1;
    const QWidget *widget = m_splitter->widget(pane);
    return m_splitter->orientation() == Qt::Horizontal ? widget->width() : widget->height();
}

void TSplitterHelper::SetSize(int value)
{
    const int pane = sizedPane();
    if (value < 0 || pane < 0)
        return;
    QList<int> sizes = m_splitter->sizes();
    const int total = [&] {
        int sum = 0;
        for (const int size : sizes)
            sum += size;
        return sum;
    }();
    // The rest goes to the pane that stretches, else to the last other visible pane.
    int taker = -1;
    for (int i = 0; i < m_splitter->count(); ++i) {
        if (i == pane || m_splitter->widget(i)->isHidden())
            continue;
        taker = i;
        if (stretchOf(m_splitter, i) > 0)
            break;
    }
    const int others = total - sizes[pane] - (taker >= 0 ? sizes[taker] : 0);
    sizes[pane] = value;
    if (taker >= 0)
        sizes[taker] = std::max(0, total - value - others);
    m_splitter->setSizes(sizes);
}

bool IsValidMonitorIndex(int index)
{
    const auto count = static_cast<int>(platform::monitorSource().monitors().size());
    return index >= 0 && index < count && index <= 255;
}

void PlaceBorderedForm(QWidget *form)
{
    ui().PlaceForm(form, false);
}

bool ForceForegroundWindow(QWidget *window)
{
    if (!window || !window->isVisible())
        return false;
    window->raise();
    window->activateWindow();
    return true;
}

QRect GetWorkArea()
{
    return platform::monitorSource().desktopWorkArea();
}

} // namespace core
