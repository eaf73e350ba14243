# Precompiled headers for the standard, Qt and GoogleTest headers that most files include,
# one per library and per test program: the targets differ in compile definitions, which clang
# requires a shared header to match. Programs of one or two files gain nothing from one.
#
# The dev preset turns them on and compiles with clang, which loads the header lazily: a
# library file takes 1.8 s instead of 4.4 to 4.8 s, a test file 2.6 to 3.4 s instead of 4.9 to
# 6.7 s. With g++ 12 they cost as much as they save: loading its header (130 to 220 MB) costs
# 3 to 8 s of processor time even for an empty file, about what parsing the headers as text
# costs, and the rest of a file's time (instantiating templates, generating code) stays.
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
    # Without a time stamp in it the header comes out the same each time the tree builds it,
    # so ccache reuses what was compiled with it before (after a clean build, say). Another
    # tree's header holds that tree's paths, so clones do not share these files in the cache.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
  endif()
endfunction()

# ccache caches a file compiled with a precompiled header only when told that the header's
# macros and time stamps need not be checked (the header holds only system headers).
if(TARVO_PCH AND CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER
    ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
endif()
