// Main of the desktop tests. Started with "--other-program" [x y] it is the other program
// instead: one plain window (at x, y) whose X window id it prints, open until it is killed.
#include "platform/paint/Canvas.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--other-program") == 0) {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Anderes Programm"));
        const int x = argc > 3 ? std::atoi(argv[2]) : 100;
        const int y = argc > 3 ? std::atoi(argv[3]) : 100;
        window.setGeometry(x, y, 300, 200);
        window.show();
        std::printf("%llu\n", static_cast<unsigned long long>(window.winId()));
        std::fflush(stdout);
        return QApplication::exec();
    }
    platform::installFontSubstitutions();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
