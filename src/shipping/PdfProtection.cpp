/*
 * Keeps one protection text for the whole process, from the question to the user until a job
 * record takes it into its "X6" field. AskPDFProtection fills it, and a job either takes it in one
 * step or peeks at it and clears it after its commit. The functions here reach the text under one
 * mutex, so asking and writing may happen on different threads.
 */
#include "shipping/PdfProtection.h"

#include "core/TextUtilsUi.h"
#include "core/UserMode.h"
#include "platform/ClassRegistry.h"
#include "platform/tables/DataSet.h"
#include "ui/ModalResult.h"

#include <memory>
#include <mutex>

namespace shipping {

namespace {

std::mutex &keptMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string &keptText()
{
    static std::string text;
    return text;
}

// Takes the mutex itself, which is not recursive, so it must not be called with the lock held.
void setKept(std::string text)
{
    const std::lock_guard lock(keptMutex());
    keptText() = std::move(text);
}

} // namespace

bool AskPDFProtection(bool force, const std::string &caption)
{
    // Cleared before any return, so a cancelled or skipped question leaves no text from an earlier
    // job.
    setKept({});
    const bool ctrl = (core::KeyboardStateToShift(core::GetKeyboardState()) & core::ssCtrl) != 0;
    if (!force && !ctrl)
        return true;
    std::unique_ptr<QObject> object = platform::ClassRegistry::create(PDFProtectionSetupClassName);
    auto *form = qobject_cast<TPDFProtectionSetupForm *>(object.get());
    if (form == nullptr)
        return true;
    form->SetCaptionText(caption.empty() ? std::string(PDFProtectionDefaultCaption) : caption);
    const bool ok = form->exec() == widgets::mrOk;
    if (ok)
        setKept(form->ProtectionText());
    return ok;
}

bool ShippingPdfProtection::AskPDFProtection(bool force, const std::string &caption)
{
    return shipping::AskPDFProtection(force, caption);
}

std::string TakePDFProtection()
{
    const std::lock_guard lock(keptMutex());
    std::string text = std::move(keptText());
    // A moved-from string has no specified content, so it is emptied explicitly.
    keptText().clear();
    return text;
}

std::string PeekPDFProtection()
{
    const std::lock_guard lock(keptMutex());
    return keptText();
}

void PDFProtectionCommitted(const std::string &used)
{
    const std::lock_guard lock(keptMutex());
    if (keptText() == used)
        keptText().clear();
}

std::string ReadPDFProtectionSetting()
{
    return core::UserModeReadString(PDFProtectionKey, "", {}, false);
}

void WritePDFProtection(platform::DataSet &job)
{
    const std::string kept = TakePDFProtection();
    // The setting is read only when no text was kept.
    WritePDFProtection(job, kept, kept.empty() ? ReadPDFProtectionSetting() : std::string());
}

void WritePDFProtection(platform::DataSet &job, const std::string &kept, const std::string &setting)
{
    job.fieldByName("X6").setAsString(kept.empty() ? setting : kept);
}

} // namespace shipping
