#pragma once

#include <QAccessible>
#include <QString>

namespace widgets {

// What a control the suite paints itself tells a screen reader: its role, its name (the
// caption without "&", or the hint) and, for a check box, its check state. A control mixes
// this in and calls RegisterAccessibleControls() once, when it is created.
class AccessibleControl
{
public:
    virtual ~AccessibleControl() = default;
    virtual QAccessible::Role AccessibleRole() const = 0;
    virtual QString AccessibleName() const = 0;
    // -1 not checkable, else 0 unchecked, 1 partially (grey), 2 checked.
    virtual int AccessibleCheckState() const { return -1; }
};

// Installs the accessibility factory for every AccessibleControl; once per process.
void RegisterAccessibleControls();

// A caption as a name: without access-key "&" ("&&" stays one "&"), line breaks as spaces.
QString AccessibleCaption(const QString &caption);

} // namespace widgets
