#pragma once

#include "controls/paint/ImageList.h"
#include "editor/commands/RVActionImages.h"
#include "editor/commands/RVActions.h"

#include <QKeySequence>
#include <QObject>

#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace office {

// One command of the action data module: its component name, how it is made, a shortcut the
// module gives it (empty: the command's own) and its picture.
struct TrvCommandEntry
{
    const char *name;
    TrvCustomAction *(*make)(QObject *owner);
    QKeySequence shortcut;
    RVImage image;
};

// Every command of the module, one entry each, in list order.
const std::vector<TrvCommandEntry> &RVCommandTable();

// The action data module: one instance of every editor command, named "rvAction...1", in one
// action list, with the image lists of the tool buttons (normal, disabled, hot).
class TrvActionsResource final : public QObject
{
    Q_OBJECT

public:
    explicit TrvActionsResource(QObject *owner = nullptr);
    ~TrvActionsResource() override;

    platform::TActionList *ActionList1 = nullptr;
    widgets::ImageList ilNormal16{16, 16};
    widgets::ImageList ilDisabled16{16, 16};
    widgets::ImageList ilHot16{16, 16};

    // The command of that component name; nullptr when the module has none.
    TrvCustomAction *Action(std::string_view name) const;
    // Localises every command of the module once.
    void Localize();
    // The icon of a command's picture: normal, disabled and hot images of the lists.
    QIcon Icon(int imageIndex) const;
};

// The command in the list whose class is exactly T (not a class derived from it), the last
// one in list order when there are several; nullptr when there is none.
template<typename T>
T *FindActionOfClass(const platform::TActionList *list)
{
    if (!list)
        return nullptr;
    for (int i = list->ActionCount() - 1; i >= 0; --i) {
        platform::TBasicAction *action = list->Actions(i);
        if (action && typeid(*action) == typeid(T))
            return static_cast<T *>(action);
    }
    return nullptr;
}

} // namespace office
