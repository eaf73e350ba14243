// Exports a document of its own as PDF, as another program of the suite would: waits until a
// start file exists (so two peers export at the same moment), then writes the PDF.
//
// pdf_export_peer <program folder> <start file> <text> <pdf file>
// Exit code 0 when the export succeeded, 1 when it failed, 2 when the start never came.

#include "core/FileLinksCommands.h"
#include "editor/print/CreatePDF.h"
#include "platform/richtext/RichEditor.h"

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 5)
        return 3;
    setenv("TARVO_PROGRAM_DIR", argv[1], 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    core::setDocumentOpenerForTests([](const std::string &, const std::string &, bool) {});
    platform::RichEditor editor;
    platform::ItemWriter w(editor.richDocument(), platform::DocumentPart{});
    for (int i = 0; i < 40; ++i)
        w.addText(QString::fromUtf8(argv[3]) + QStringLiteral(" Zeile %1").arg(i), 0, 0, true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (::access(argv[2], F_OK) != 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    office::TCreatePDF pdf;
    int format = 0;
    int filter = 0;
    bool success = false;
    pdf.CustomFileOperation(nullptr, &editor, argv[4], 2, format, filter, success);
    return success ? 0 : 1;
}
