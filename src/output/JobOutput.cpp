/*
 * Turns one list job into its result: a PDF file in the backup folder, or a print job handed to
 * CUPS. Both ways render the list into memory through RenderListPdf first; WritePdfJob then
 * protects the bytes if asked and writes them to disk, while PrintListJob passes them on through a
 * temporary file. What stops a job is raised as JobFailed with a German message for the user, in
 * some cases with a remedy. Job texts are Windows-1252 here and are converted to UTF-8 where CUPS
 * or qpdf takes them.
 */
#include "output/JobOutput.h"

#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "core/ShellJobs.h"
#include "output/ListPainter.h"
#include "output/Logging.h"
#include "platform/desktop/PrinterSource.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathNames.h"
#include "platform/text/Cp1252.h"
#include "shipping/PdfNaming.h"
#include "shipping/PrinterList.h"

#include <QBuffer>
#include <QPdfWriter>

#include <cups/cups.h>
#include <qpdf/qpdf-c.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace output {

namespace {

using platform::Cp1252;

// True when a folder text taken from the job would climb out of the folder it is put below.
bool leavesFolder(std::string_view path)
{
    // An absolute path is refused outright, whatever follows the first slash.
    if (!path.empty() && path.front() == '/')
        return true;
    std::size_t start = 0;
    while (start <= path.size()) {
        // Both slash kinds separate parts, and the minimum turns "not found" into the end of the
        // text. "a/../b" gives "a", then "..", and is refused; "a..b" is one part and passes.
        const std::size_t end = std::min(path.find_first_of("/\\", start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part == "..")
            return true;
        // After the last part, start is one past the size, which ends the loop; an empty path
        // gives one empty part and passes.
        start = end + 1;
    }
    return false;
}

// The real path with links resolved, or empty when the path does not exist or cannot be resolved.
// The slash at the end makes a prefix comparison stop at a folder boundary: "/a/pdf/" is no prefix
// of "/a/pdf2/".
std::string canonical(const std::string &path)
{
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(platform::osPath(path), ec);
    return ec ? std::string() : real.string() + "/";
}

// Reads errno as it stands, so it has to be called before another system call can overwrite the
// failure being reported.
std::string errnoText()
{
    return Cp1252::fromUtf8(std::strerror(errno));
}

// Removes a temporary file however the print step ends.
struct TempFile
{
    // Empty until the file exists; from then on the destructor unlinks it, also when an exception
    // leaves the print step.
    std::string path;
    ~TempFile()
    {
        if (!path.empty())
            ::unlink(path.c_str());
    }
};

// The printing system's own words for its last answer; empty when it gave no error.
std::string cupsReason()
{
    // The successful IPP statuses are the lowest values and end with this one, so only what lies
    // above it counts as an error.
    if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return {};
    const char *text = cupsLastErrorString();
    return text != nullptr ? Cp1252::fromUtf8(text) : std::string();
}

// What the printing system's refusal means, for the user.
std::string germanCupsReason(ipp_status_t status)
{
    // Statuses that mean the same to the user share one sentence. PrintListJob passes the original
    // wording of CUPS beside it, so the detail behind the default text is not lost.
    switch (status) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
        return "Der Drucker nimmt zurzeit keine Auftr\xE4ge an.";
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_GONE:
        return "Das Drucksystem kennt den Drucker nicht (mehr).";
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return "Das Drucksystem erlaubt diesen Druck nicht.";
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_BUSY:
        return "Das Drucksystem ist nicht erreichbar.";
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
        return "Der Drucker kann die Liste nicht drucken: ihm fehlt ein passender Treiber.";
    default:
        return "Das Drucksystem hat die Liste abgelehnt.";
    }
}

} // namespace

std::optional<std::pair<std::string, std::string>> TrayOption(const ListJob &job,
                                                              const std::string &queue)
{
    if (job.tray.empty())
        return std::nullopt;
    // The trays are read anew for this queue, and the loop below keeps their order, so an index
    // into the names or keywords is also an index into bins.
    const std::vector<platform::TPrinterBin> bins = platform::TSystemPrinterSource().Bins(queue);
    shipping::TXPrinter printer;
    printer.PrinterName = queue;
    for (const platform::TPrinterBin &bin : bins) {
        printer.BinNames.push_back(bin.Name);
        printer.BinKeywords.push_back(bin.Keywords);
    }
    const int index = shipping::FindBin(printer, job.tray);
    if (index < 0) {
        qCWarning(lcOutput).noquote()
            << "Job" << job.id << ": the printer" << Cp1252::toQString(queue) << "has no tray"
            << Cp1252::toQString(job.tray) << "- it prints from its default tray";
        return std::nullopt;
    }
    const platform::TPrinterBin &bin = bins[static_cast<std::size_t>(index)];
    // The driver's own slot goes before the keywords, even when the tray has both.
    if (!bin.InputSlot.empty())
        return std::pair<std::string, std::string>("InputSlot", bin.InputSlot);
    // A tray that was found but has neither slot nor keyword cannot be selected; the job then goes
    // out without a tray option.
    if (bin.Keywords.empty())
        return std::nullopt;
    return std::pair<std::string, std::string>("media-source", bin.Keywords.front());
}

int RemoveOldPdfCopies(const std::string &folder, std::chrono::seconds age)
{
    // Taken from the file clock, because last_write_time answers in that clock and the two are
    // compared directly. With an age of 24 hours, a file written 25 hours ago goes and one written
    // 23 hours ago stays.
    const auto before = std::filesystem::file_time_type::clock::now() - age;
    int removed = 0;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty loop and the result 0
    // instead of an exception. Subfolders are not entered.
    for (const auto &entry : std::filesystem::directory_iterator(platform::osPath(folder), ec)) {
        std::error_code entryError;
        // An unreadable time comes back as the earliest possible one and would look old, so the
        // error is tested after the comparison and keeps such a file.
        if (!entry.is_regular_file(entryError) || entry.last_write_time(entryError) >= before
            || entryError)
            continue;
        if (std::filesystem::remove(entry.path(), entryError))
            ++removed;
        else
            qCWarning(lcOutput) << "The old copy" << QString::fromStdString(entry.path().string())
                                << "cannot be removed:"
                                << QString::fromStdString(entryError.message());
    }
    if (removed > 0)
        qCInfo(lcOutput) << "Removed" << removed << "copies older than a day from"
                         << Cp1252::toQString(folder);
    return removed;
}

// Scratch buffers of 10 MB lie below the 32 MB mapping threshold and so come from the heap, and up
// to 512 MB of free heap top stays with the process between pages. Setting either value also stops
// glibc from adjusting the thresholds itself. They apply to the whole process, not just to the
// calling thread.
PdfScratchMemory::PdfScratchMemory()
{
#ifdef __GLIBC__
    ::mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
#endif
}

// The thresholds stay fixed at these values afterwards, since glibc does not resume its own
// adjustment once they have been set.
PdfScratchMemory::~PdfScratchMemory()
{
#ifdef __GLIBC__
    // glibc's starting values; the memory the list used goes back now.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    ::malloc_trim(0);
#endif
}

std::string ModulePdfFileName(const ListJob &job, const std::string &pdfBackupFolder)
{
    const std::string x5Folder = shipping::X5Folder(job.x5);
    // Checked on the text before any folder is created, so that a ".." cannot make folders outside
    // the root. The check of the real paths further down needs existing folders and could not do
    // this.
    if (leavesFolder(x5Folder) || leavesFolder(job.subPath))
        throw JobFailed("Der Ordner der PDF-Datei liegt au\xDF"
                        "erhalb des PDF-Ordners.");
    const std::string name = shipping::PDFSpoolFileName(job.printName, job.orderId);
    // A slash in the name would move the file into another folder after the folder itself was
    // checked.
    if (name.find('/') != std::string::npos)
        throw JobFailed("Der Name der PDF-Datei ist ung\xFCltig.");
    std::string folder = core::AddTrailingBackslash(pdfBackupFolder);
    const std::string root = folder;
    folder = core::AddTrailingBackslash(folder + x5Folder);
    folder = core::AddTrailingBackslash(folder + job.subPath);
    // A failure here does not decide the outcome: canonical below comes back empty if the folder
    // does not exist, and that raises the error with its remedy.
    try {
        core::ForceFolder(folder);
    } catch (...) {
        // Reported below as the folder that cannot be used.
        qCWarning(lcOutput) << "Creating the PDF folder" << Cp1252::toQString(folder)
                            << "failed:" << platform::currentExceptionText();
    }
    const std::string realRoot = canonical(root);
    const std::string realFolder = canonical(folder);
    if (realRoot.empty() || realFolder.empty())
        throw JobFailed("Der PDF-Ordner " + folder + " kann nicht angelegt werden.",
                        JobFailed::Remedy::PdfFolder);
    // A link inside the backup folder must not carry the file elsewhere.
    if (realFolder.rfind(realRoot, 0) != 0)
        throw JobFailed("Der Ordner der PDF-Datei liegt au\xDF"
                        "erhalb des PDF-Ordners.");
    // The path is returned as it was put together, not with its links resolved; the real paths
    // serve only for the comparison.
    return folder + name;
}

QByteArray RenderListPdf(const ListJob &job)
{
    // Declared first and so destroyed last, after the writer and the buffer, when their memory is
    // free and can be given back.
    const PdfScratchMemory scratch;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The block ends the writer while its buffer is still open and before the bytes are
        // returned.
        QPdfWriter writer(&buffer);
        writer.setPageLayout(ListPageLayout(job));
        // Set before painting starts, because it fixes the unit of the painter's coordinates: 600
        // to the inch, so 25.4 mm are 600 units.
        writer.setResolution(600);
        writer.setTitle(Cp1252::toQString(job.printName));
        writer.setCreator(QStringLiteral("Paketlisten-Ausgabe"));
        ListPainter(job).paint(writer);
    }
    return bytes;
}

QByteArray ProtectPdf(const QByteArray &pdf, const std::string &password)
{
    qpdf_data q = qpdf_init();
    // Frees the qpdf handle on every way out, including the exception below.
    const std::unique_ptr<qpdf_data, void (*)(qpdf_data *)> cleanup(&q, qpdf_cleanup);
    const std::string utf8 = Cp1252::toUtf8(password);
    QByteArray result;
    // The calls return warning and error bits together; only the error bit stops the work, so a
    // document with mere warnings is still protected. qpdf reads from the caller's bytes without
    // copying them, so pdf has to outlive the handle.
    if ((qpdf_read_memory(
             q, "list", pdf.constData(), static_cast<unsigned long long>(pdf.size()), nullptr)
         & QPDF_ERRORS)
            == 0
        && (qpdf_init_write_memory(q) & QPDF_ERRORS) == 0) {
        // The same text serves as user and owner password. The parameters have to be set between
        // preparing the memory output and writing it.
        qpdf_set_r6_encryption_parameters2(q,
                                           utf8.c_str(),
                                           utf8.c_str(),
                                           QPDF_TRUE,
                                           QPDF_TRUE,
                                           QPDF_TRUE,
                                           QPDF_TRUE,
                                           QPDF_TRUE,
                                           QPDF_TRUE,
                                           qpdf_r3p_full,
                                           QPDF_TRUE);
        // The output buffer belongs to the handle, so the bytes are copied before the cleanup
        // frees it.
        if ((qpdf_write(q) & QPDF_ERRORS) == 0)
            result = QByteArray(reinterpret_cast<const char *>(qpdf_get_buffer(q)),
                                static_cast<qsizetype>(qpdf_get_buffer_length(q)));
    }
    // An empty result stands for a failure in reading, preparing or writing alike.
    if (result.isEmpty()) {
        const std::string why
            = qpdf_has_error(q) ? qpdf_get_error_full_text(q, qpdf_get_error(q)) : "unknown";
        qCWarning(lcOutput) << "Protecting the PDF failed:" << QString::fromStdString(why);
        throw JobFailed("Die PDF-Datei kann nicht gesch\xFCtzt werden.");
    }
    return result;
}

std::string WritePdfJob(const ListJob &job, const std::string &pdfBackupFolder)
{
    // The name comes first, so a folder that cannot be used fails the job before any page is
    // rendered.
    const std::string file = ModulePdfFileName(job, pdfBackupFolder);
    QByteArray pdf = RenderListPdf(job);
    if (!job.protection.empty())
        pdf = ProtectPdf(pdf, job.protection);
    // Only a view into pdf, which must not change until both files are written.
    const std::string_view bytes(pdf.constData(), static_cast<std::size_t>(pdf.size()));
    if (!platform::writeFileAtomic(file, bytes, 0644))
        throw JobFailed("Die PDF-Datei " + file + " kann nicht geschrieben werden: " + errnoText(),
                        JobFailed::Remedy::PdfFolder);
    // A PDF the user asked to see is opened; the module does not wait for it, so it gets no
    // copy that would only lie in the folder.
    if (Cp1252::sameText(job.mailType, "autopdf")) {
        core::TShellThreadJob("open", {}, file).Execute();
        return file;
    }
    // The module's wait ends when the copy appears: it must appear whole.
    const std::string copy = shipping::PDFSpoolFolder() + platform::ExtractFileName(file);
    // Written after the backup file, so that file is already complete when the copy ends the
    // module's wait. If the copy fails, the job fails but the backup file stays.
    if (!platform::writeFileAtomic(copy, bytes, 0644))
        throw JobFailed("Die Kopie " + copy + " kann nicht geschrieben werden: " + errnoText());
    return file;
}

int PrintListJob(const ListJob &job)
{
    const char *wanted = job.printerName.empty() ? nullptr : job.printerName.c_str();
    const std::string printerUtf8 = Cp1252::toUtf8(job.printerName);
    // A null name asks CUPS for the default printer. The lookup precedes the rendering, so an
    // unknown printer costs no rendered list.
    cups_dest_t *dest = cupsGetNamedDest(
        CUPS_HTTP_DEFAULT, wanted != nullptr ? printerUtf8.c_str() : nullptr, nullptr);
    if (dest == nullptr) {
        if (wanted == nullptr)
            throw JobFailed("Es ist kein Standarddrucker eingerichtet.",
                            JobFailed::Remedy::Printer,
                            cupsReason());
        throw JobFailed("Den Drucker \"" + job.printerName + "\" kennt das Drucksystem nicht.",
                        JobFailed::Remedy::Printer,
                        cupsReason());
    }
    // Copied before the destination is freed. For a job without a printer name this is also where
    // the default queue's name becomes known.
    const std::string queue = dest->name;
    cupsFreeDests(1, dest);

    const QByteArray pdf = RenderListPdf(job);
    TempFile temp;
    {
        std::string pattern = core::TempPath() + "paketliste-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            throw JobFailed("Die Druckdatei kann nicht angelegt werden: " + errnoText());
        // mkstemp has replaced the X characters in pattern with the real name; storing it at once
        // lets temp remove the file even if writing fails.
        temp.path = pattern;
        const bool written
            = ::write(fd, pdf.constData(), static_cast<std::size_t>(pdf.size())) == pdf.size();
        ::close(fd);
        if (!written)
            throw JobFailed("Die Druckdatei kann nicht geschrieben werden: " + errnoText());
    }

    // CUPS grows this array itself, so it starts as null with a count of 0, and each call's
    // returned count goes into the next.
    cups_option_t *options = nullptr;
    int count = 0;
    count = cupsAddOption("copies", std::to_string(job.copies).c_str(), count, &options);
    // TrayOption works with Windows-1252 names, so the queue name is converted on the way in and
    // the tray value on the way out.
    if (const auto tray = TrayOption(job, Cp1252::fromUtf8(queue)))
        count = cupsAddOption(
            tray->first.c_str(), Cp1252::toUtf8(tray->second).c_str(), count, &options);
    // Duplex 1 turns on the short edge, 2 on the long edge, and any other value prints one side.
    // It is sent in every case, so a two-sided default of the queue does not apply to the list.
    const char *sides = job.duplex == 1   ? "two-sided-short-edge"
                        : job.duplex == 2 ? "two-sided-long-edge"
                                          : "one-sided";
    count = cupsAddOption("sides", sides, count, &options);
    const std::string title = Cp1252::toUtf8(job.printName);
    // The file's contents are handed over before this call returns, so temp may delete the file
    // when the function ends.
    const int id = cupsPrintFile(queue.c_str(), temp.path.c_str(), title.c_str(), count, options);
    cupsFreeOptions(count, options);
    // CUPS job ids start at 1; 0 means the job was not accepted, and the last error still
    // describes why.
    if (id == 0)
        throw JobFailed(
            germanCupsReason(cupsLastError()), JobFailed::Remedy::Printer, cupsReason());
    return id;
}

} // namespace output
