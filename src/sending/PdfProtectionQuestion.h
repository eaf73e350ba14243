#pragma once

#include <string>

namespace office {

// The question for the protection text of the next PDF job, which the send dialog offers for a
// PDF mail: the shipping layer owns the question and the kept text, and the app registers it
// at start, so this layer never includes a layer above it. Text is Windows-1252.
class PdfProtectionQuestion
{
public:
    virtual ~PdfProtectionQuestion() = default;

    // Asks with `caption` (HTML); `force` asks even without the Ctrl key held. True when the
    // question was answered with OK or not asked at all.
    virtual bool AskPDFProtection(bool force, const std::string &caption) = 0;
};

// The registered implementation; nullptr while none is registered (then nothing is asked).
PdfProtectionQuestion *pdfProtectionQuestion();
// Registers the implementation (not owned; nullptr unregisters).
void registerPdfProtectionQuestion(PdfProtectionQuestion *implementation);

} // namespace office
