#pragma once

#include "output/ListJob.h"

#include <QByteArray>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace output {

// The PDF file the module named for the job, recomputed as the module computes it: the PDF
// backup folder, the folder of "X5", "SubPath" and PDFSpoolFileName. Its folder is created.
// Raises JobFailed when the name would lead out of the backup folder ("..", a link).
std::string ModulePdfFileName(const ListJob &job, const std::string &pdfBackupFolder);
// Keeps the heap's memory while a PDF is written and gives it back afterwards. Qt's PDF writer
// compresses each page through two fresh 10 MB scratch buffers; with glibc's sliding thresholds
// they come from the heap top and, after some hundred pages, are trimmed away again each page,
// so every later page maps, faults in and unmaps its memory anew and a long list's pages cost
// several times its first ones.
class PdfScratchMemory final
{
public:
    PdfScratchMemory();
    ~PdfScratchMemory();
    PdfScratchMemory(const PdfScratchMemory &) = delete;
    PdfScratchMemory &operator=(const PdfScratchMemory &) = delete;
};

// The list as a PDF document.
QByteArray RenderListPdf(const ListJob &job);
// The document protected with `password` as the text needed to open it (with it every use is
// allowed). Raises JobFailed when the document cannot be read.
QByteArray ProtectPdf(const QByteArray &pdf, const std::string &password);

// A PDF job: the file written whole under the module's name (mode 0644), protected when the
// job has a protection text, then its copy in "SPOOLER/PDFX/" that the module waits for; with
// MAILTYPE "autopdf" the file is opened. Returns the file name; raises JobFailed.
std::string WritePdfJob(const ListJob &job, const std::string &pdfBackupFolder);
// A print job: the list as a PDF through CUPS to the job's printer (the default one when it
// names none) with its tray, duplex mode and copies, titled with its name. Returns the CUPS job
// id; raises JobFailed.
int PrintListJob(const ListJob &job);
// The option that selects the job's tray on the CUPS queue `queue`: the tray found among the
// printer's trays by its name or a keyword, as the driver's "InputSlot" choice on a printer
// with a PPD, else as its "media-source" keyword. None when the job names no tray or the
// printer has no such tray (logged): it then prints from its default tray.
std::optional<std::pair<std::string, std::string>> TrayOption(const ListJob &job,
                                                              const std::string &queue);
// Removes the files of `folder` last written more than `age` ago: copies in "SPOOLER/PDFX/"
// whose wait ended before them. The number removed.
int RemoveOldPdfCopies(const std::string &folder, std::chrono::seconds age);

} // namespace output
