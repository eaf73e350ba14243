#pragma once

#include "sending/PdfProtectionQuestion.h"

#include <string>
#include <vector>

namespace testsupport {

// Test double of the PDF protection question: records every call with its arguments and
// answers with `answer`, so the office layer can be tested without the shipping layer's form.
class RecordingPdfProtection final : public office::PdfProtectionQuestion
{
public:
    struct Call
    {
        bool force = false;
        std::string caption;
    };
    std::vector<Call> calls;
    bool answer = true;

    bool AskPDFProtection(bool force, const std::string &caption) override
    {
        calls.push_back({force, caption});
        return answer;
    }
};

// Registers a double for the lifetime of the scope.
class PdfProtectionScope final
{
public:
    explicit PdfProtectionScope(office::PdfProtectionQuestion *question)
    {
        office::registerPdfProtectionQuestion(question);
    }
    ~PdfProtectionScope() { office::registerPdfProtectionQuestion(nullptr); }
    PdfProtectionScope(const PdfProtectionScope &) = delete;
    PdfProtectionScope &operator=(const PdfProtectionScope &) = delete;
};

} // namespace testsupport
