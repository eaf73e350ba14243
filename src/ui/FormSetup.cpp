#include "ui/FormSetup.h"

#include "ui/LabelFit.h"
#include "ui/Monitors.h"

#include "platform/ClassRegistry.h"

#include <QMetaObject>
#include <QWidget>

#include <memory>

namespace widgets {

namespace {

FormSetupProc hookSlot = nullptr;

// Creates the registered class, calls its "SetProperties" with the form when it has one and
// frees the instance again. False when the class is not registered.
bool callRegistered(const char *className, QWidget *form)
{
    std::unique_ptr<QObject> instance = platform::ClassRegistry::create(className);
    if (!instance)
        return false;
    const QMetaObject *meta = instance->metaObject();
    if (meta->indexOfMethod("SetProperties(QObject*)") >= 0)
        QMetaObject::invokeMethod(
            instance.get(), "SetProperties", Qt::DirectConnection, Q_ARG(QObject *, form));
    return true;
}

} // namespace

void InstallFormSetupHook(FormSetupProc proc)
{
    hookSlot = proc;
}

void RemoveFormSetupHook()
{
    hookSlot = nullptr;
}

void CallFormSetupHook(QWidget *form, bool flag)
{
    if (hookSlot)
        hookSlot(form, flag);
}

void SetupForm(QWidget *form, bool flag)
{
    CallFormSetupHook(form, flag);
}

void SetupFormByHook(QWidget *form, bool flag)
{
    CallFormSetupHook(form, flag);
}

void ApplyLookAndFeel(QWidget *form, bool flag)
{
    if (!form)
        return;
    // A registered look-and-feel class takes the whole set-up over; handing the form back to
    // the slot would only come back here.
    if (callRegistered("TLookAndFeelWrapper", form))
        return;
    if (form->isWindow())
        form->setProperty("HelpContext", 1);
    // Before the placement, so the form is placed at the size it is shown with.
    FitLabelsToText(form);
    if (flag && form->isWindow() && FormHasBorder(form))
        PlaceForm(form, false);
    callRegistered("TColorWrapper", form);
}

void StartLookAndFeel()
{
    InstallFormSetupHook(&ApplyLookAndFeel);
}

void StopLookAndFeel()
{
    RemoveFormSetupHook();
}

void InstallKeyPreview(QWidget *form)
{
    for (QWidget *child : form->findChildren<QWidget *>())
        child->installEventFilter(form);
}

} // namespace widgets
