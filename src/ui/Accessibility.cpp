/*
 * Connects the program's own controls to Qt's accessibility. Once RegisterAccessibleControls has
 * installed the factory, Qt calls it for an object and gets a table interface, a ControlAccessible
 * that asks the control for its values, or nothing.
 */
#include "ui/Accessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace widgets {

namespace {

// The interface Qt asks for: role, name and check state from the control itself.
class ControlAccessible final : public QAccessibleWidget
{
public:
    ControlAccessible(QWidget *w, const AccessibleControl *control)
        : QAccessibleWidget(w, control->AccessibleRole())
        , m_control(control)
    {}

    // A name set on the widget itself goes before the one the control offers.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString own = widget()->accessibleName();
            return own.isEmpty() ? m_control->AccessibleName() : own;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const int check = m_control->AccessibleCheckState();
        // A negative value means the control cannot be checked; 0 is unchecked, 1 is mixed and 2
        // is checked.
        if (check >= 0) {
            s.checkable = true;
            s.checked = check == 2;
            s.checkStateMixed = check == 1;
        }
        return s;
    }

private:
    // Not owned: it is the same object as the widget, seen through its other base class.
    const AccessibleControl *m_control;
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    const auto *control = dynamic_cast<const AccessibleControl *>(object);
    if (w) {
        // Tables are tested first, as they need no AccessibleControl; `control` may be null in
        // this call.
        if (auto *table = dynamic_cast<AccessibleTable *>(object))
            return CreateTableAccessible(w, table, control);
    }
    if (!w || !control)
        return nullptr;
    return new ControlAccessible(w, control);
}

} // namespace

void RegisterAccessibleControls()
{
    // The static makes repeated calls install the factory only once.
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    (void)installed;
}

// Turns a caption into spoken text: "&Save && exit" becomes "Save & exit". Line breaks become
// blanks, and simplified() then reduces runs of blanks to one and trims the ends.
QString AccessibleCaption(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        if (c == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&'))
                out += caption[++i];
            continue;
        }
        out += (c == QLatin1Char('\n') || c == QLatin1Char('\r')) ? QLatin1Char(' ') : c;
    }
    return out.simplified();
}

} // namespace widgets
