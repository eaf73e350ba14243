// Fits and splits pictures of one colour over and over, as a second program of the suite
// would at the same time, and checks that every picture it gets back is its own.
//
// picture_worker <colour rrggbb> <rounds>
// Exit code 0 when every picture came back in its colour, 1 at the first foreign picture,
// 2 when a step failed, 4 for a wrong argument count.

#include "core/ProgramFolders.h"
#include "editor/pictures/RVPictureDialogs.h"
#include "editor/pictures/RVPictureResizer.h"
#include "platform/picture/Graphic.h"

#include <QApplication>
#include <QBuffer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24
           && std::abs(qBlue(a) - qBlue(b)) < 24;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 4;
    const QRgb color = 0xFF000000u | QRgb(std::strtoul(argv[1], nullptr, 16));
    const int rounds = std::atoi(argv[2]);
    QImage source(600, 2600, QImage::Format_RGB32);
    source.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    source.save(&buffer, "PNG");
    try {
        for (int round = 0; round < rounds; ++round) {
            platform::picture::Graphic picture = platform::picture::Graphic::FromBytes(png);
            office::FitPicture(picture, 200, 200, round % 2 == 1, true);
            if (!near(picture.ToImage().pixel(20, 100), color)) {
                std::fprintf(stderr, "foreign fitted picture in round %d\n", round);
                return 1;
            }
            office::TPictureSchredderDlg dialog;
            dialog.SetSource(source);
            dialog.FertigClick();
            if (dialog.PartFiles.size() != 2)
                return 2;
            for (const std::string &file : dialog.PartFiles) {
                const QImage part = platform::picture::Graphic::FromFile(file).ToImage();
                ::unlink(file.c_str());
                if (!near(part.pixel(10, 10), color)) {
                    std::fprintf(stderr, "foreign part in round %d\n", round);
                    return 1;
                }
            }
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
