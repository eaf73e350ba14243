// Test peer: a program that ends while its batch print waits in the pause after the first
// job. Usage: batch_print_end <folder>
// Prints <folder>a.pdf, b.pdf and c.pdf on "Laser_1" with a pause of ten minutes through the
// "lp" first in PATH; once <folder>lp.log exists (the first job was handed out) it quits its
// event loop and ends as the program does. Writes <folder>ended when the end is through.
#include "shipping/BatchPrint.h"
#include "shipping/PrintProcess.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    QApplication app(argc, argv);
    const std::string folder = argv[1];
    auto *window = new shipping::TFBatchPrintSetup();
    window->show();
    auto *process = new shipping::TPrintProcess(
        {folder + "a.pdf", folder + "b.pdf", folder + "c.pdf"}, {}, 1, 600000, window, "Laser_1");
    process->start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&folder] {
        if (QFileInfo::exists(QString::fromStdString(folder + "lp.log")))
            QApplication::quit();
    });
    poll.start(20);
    const int result = QApplication::exec();
    shipping::EndBatchPrinting();
    shipping::CloseBatchPrint();
    if (FILE *f = std::fopen((folder + "ended").c_str(), "w"))
        std::fclose(f);
    return result;
}
