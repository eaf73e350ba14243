#include "sending/FormRestore.h"

#include <QApplication>

namespace office {

TFormRestore::TFormRestore()
{
    QWidget *active = QApplication::activeWindow();
    if (active != nullptr && active->isVisible() && !active->isMinimized())
        m_active = active;
    // Hiding stands in for moving the forms into an invisible holder: either way they vanish
    // with their bounds kept, and come back where they were.
    for (QWidget *form : QApplication::topLevelWidgets()) {
        if (!form->isVisible() || !form->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            continue;
        m_moved.push_back({form, form->geometry()});
        form->hide();
    }
}

TFormRestore::~TFormRestore()
{
    for (const Moved &m : m_moved) {
        if (m.form.isNull())
            continue;
        m.form->setGeometry(m.bounds);
        m.form->show();
    }
    if (!m_moved.empty() && !m_active.isNull()) {
        m_active->activateWindow();
        m_active->setFocus();
    }
}

} // namespace office
