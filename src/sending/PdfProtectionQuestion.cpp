/*
 * Holds one process-wide pointer to the registered question; the atomic lets threads read and
 * replace it without a lock.
 */
#include "sending/PdfProtectionQuestion.h"

#include <atomic>

namespace office {

namespace {

std::atomic<PdfProtectionQuestion *> g_question{nullptr};

} // namespace

PdfProtectionQuestion *pdfProtectionQuestion()
{
    return g_question.load();
}

void registerPdfProtectionQuestion(PdfProtectionQuestion *implementation)
{
    g_question.store(implementation);
}

} // namespace office
