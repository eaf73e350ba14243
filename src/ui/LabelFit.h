#pragma once

class QWidget;

namespace widgets {

// Grows labels, check boxes and buttons placed in pixels to their size hint, and their parents
// and the form with them, so a text in a wider font or on a scaled desktop is never cut. Widgets
// a layout manages are left to the layout. Nothing shrinks.
void FitLabelsToText(QWidget *form);

} // namespace widgets
