#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class DataSet;
}

namespace shipping {

// How a PDF job names its target file and folders. The output programs write the PDF; when it
// is done they put a copy under the same name into "SPOOLER/PDFX/" of the program folder,
// which is what the waiting side watches.

// ProgramFolder() + "SPOOLER/PDFX/", created when missing.
std::string PDFSpoolFolder();
// The sanitised name, the number when it is above 0, and ".PDF".
std::string PDFSpoolFileName(std::string_view name, std::int64_t number);
// A file name from a name macro: control characters removed, runs of blanks shortened, blanks
// as "-", the characters a file name may not hold dropped, at most 100 characters.
std::string MacroFileName(std::string_view text);

// The job's "X5" text: document type (at least one character), document number (at least two)
// and the database short name.
std::string
X5Text(std::int64_t documentType, std::int64_t documentNumber, std::string_view databaseShortName);
// The same for a job without document (every list job): type empty, number 0.
std::string X5TextWithoutDocument(std::string_view databaseShortName);
// The PDF sub-folder of the database that an X5 text names (its characters 4 to 50, trimmed).
std::string X5Folder(std::string_view x5);

// The PDF file of the job record being inserted: writes "SubPath" (the list caption as nested
// folders) and, with a macro and a "MACROPDFFILENAME" field, that field; builds and creates
// the folder below the PDF backup folder; clears the list caption; deletes a stale copy of
// the name in the PDF spool folder. `job` must be in insert or edit state and carry
// "PrintName", "ID_ORDER" and "X5" (missing ones count as empty).
std::string GetPDFFileName(platform::DataSet &job,
                           std::string &listCaption,
                           std::string_view macro,
                           std::string_view pdfBackupFolder);

} // namespace shipping
