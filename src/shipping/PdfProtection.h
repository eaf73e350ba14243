#pragma once

#include "sending/PdfProtectionQuestion.h"

#include <QDialog>

#include <string>

namespace platform {
class DataSet;
}

namespace shipping {

// The optional form that asks for a PDF's protection text, registered by class name as
// "TPDFProtectionSetup"; the system itself brings none. Only its caption, its protection text
// and its modal result 1 for OK are used.
class TPDFProtectionSetupForm : public QDialog
{
    Q_OBJECT

public:
    using QDialog::QDialog;
    virtual void SetCaptionText(const std::string &caption) = 0;
    virtual std::string ProtectionText() const = 0;
};

inline constexpr const char *PDFProtectionSetupClassName = "TPDFProtectionSetup";
inline constexpr const char *PDFProtectionDefaultCaption = "Schutz dieses PDF-Dokumentes:";
// The user-mode key (program folder) with the protection text every PDF job gets by default.
inline constexpr const char *PDFProtectionKey = "PDFProtection";

// Asks for the protection text of the next PDF job. The kept text is cleared first; without
// `force` and without the Ctrl key held, or without the registered form, nothing is asked and
// the result is true. Otherwise the form's text is kept after OK; the result is whether it was
// OK.
bool AskPDFProtection(bool force, const std::string &caption);
// The question as the office layer asks it (the send dialog's "PDF Schutz ändern"): forwards
// to AskPDFProtection. The app registers one at start.
class ShippingPdfProtection final : public office::PdfProtectionQuestion
{
public:
    bool AskPDFProtection(bool force, const std::string &caption) override;
};

// The kept protection text, which is cleared by taking it.
std::string TakePDFProtection();
// The kept protection text, which stays kept: a job reads it before its transaction and
// clears it with PDFProtectionCommitted once it is committed, so a job that rolls back and
// is tried again still has it.
std::string PeekPDFProtection();
// Clears the kept text when it is still `used` (a text asked for meanwhile stays).
void PDFProtectionCommitted(const std::string &used);
// The user-mode key "PDFProtection" of the program folder (default empty, not written back).
std::string ReadPDFProtectionSetting();
// "X6" of the job record := the kept text when there is one (taken), else the setting.
void WritePDFProtection(platform::DataSet &job);
// "X6" of the job record := `kept` (read with PeekPDFProtection) when it is not empty, else
// `setting` (read with ReadPDFProtectionSetting).
void WritePDFProtection(platform::DataSet &job,
                        const std::string &kept,
                        const std::string &setting);

} // namespace shipping
