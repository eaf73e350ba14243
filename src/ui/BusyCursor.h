#pragma once

#include <QCursor>

namespace widgets {

// The program's busy cursors, kept in the suite's cursor table under fixed ids.
enum BusyCursorId : int {
    crDefault = 0,
    crCursorAjax01 = -4997, // waiting for a PDF file
    crCursorAjax02 = -4996,
    crCursorAjax03 = -4995, // the general busy cursor
    crCursorAjax04 = -4994, // printer selection and spooler
};

// The cursor shown for an id of the table; an unknown id shows the default arrow.
QCursor CursorForId(int id);

// The screen cursor: one application-wide override while a busy cursor is set. Setting a new
// busy cursor replaces the current one (no nesting), and BusyCursorOff always returns to the
// default cursor, so two "on" and one "off" leave the default cursor.
void SetScreenCursor(int id);
int ScreenCursor();

void SetCursorAjax01();
void BusyCursorOn();
void SetCursorAjax04();
void BusyCursorOff();

} // namespace widgets
