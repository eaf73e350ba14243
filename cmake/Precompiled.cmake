# Precompiled headers for the standard, Qt and GoogleTest headers that most files include,
# one per library and per test program: the targets differ in compile definitions, which clang
# requires a shared header to match. Programs of one or two files gain nothing from one.
#
# Off by default: with g++ 12 they cost as much as they save. A file's time goes mostly into
# instantiating templates and generating code at the end of the file, which a precompiled
# header does not spare, and loading the header (130 to 220 MB) costs 3 to 8 s of processor
# time even for an empty file, about what parsing the headers as text costs. Measured per
# file, none of four header sets (standard only, standard and QtCore, the widgets, the widgets
# and GoogleTest) was faster beyond the noise of a shared machine (about 20 %). clang loads
# the header lazily and gains: a library file took 1.8 s instead of 4.4 to 4.8 s, a test file
# 2.6 to 3.4 s instead of 4.9 to 6.7 s (-DTARVO_PCH=ON with the clang preset).
option(TARVO_PCH "Precompile the standard and Qt headers that most files include" OFF)

# Included (directly or through our headers) by most files of every library; nothing of ours
# defines a macro that changes them.
set(TARVO_PCH_HEADERS
  <algorithm> <array> <chrono> <cmath> <cstdint> <cstring> <functional> <map> <memory> <mutex>
  <optional> <stdexcept> <string> <string_view> <vector>
  <QApplication> <QDialog> <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QObject> <QPainter>
  <QPointer> <QString> <QTextCursor> <QTextDocument> <QTimer> <QWidget>)

# The tests add GoogleTest, which every test file includes, and what many of them use to make
# files and wait for threads.
set(TARVO_PCH_TEST_HEADERS <gtest/gtest.h> <filesystem> <thread>)

# tarvo_pch(target [header...]): the common headers and the given ones, precompiled for the
# target's own flags.
function(tarvo_pch target)
  if(TARVO_PCH)
    target_precompile_headers(${target} PRIVATE ${TARVO_PCH_HEADERS} ${ARGN})
  endif()
endfunction()

# ccache caches a file compiled with a precompiled header only when told that the header's
# macros and time stamps need not be checked (the header holds only system headers).
if(TARVO_PCH AND CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER
    ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
endif()
