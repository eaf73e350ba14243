#pragma once

class QWidget;

namespace widgets {

// The one place where every form of the suite gets its common look: a process-wide hook slot
// that forms call when they are created, filled at start with ApplyLookAndFeel (monitor
// placement and the colour scheme). Low-level forms call the slot without knowing what fills
// it. User-interface thread only.

using FormSetupProc = void (*)(QWidget *form, bool flag);

void InstallFormSetupHook(FormSetupProc proc);
void RemoveFormSetupHook();
// Runs the installed procedure; nothing when the slot is empty.
void CallFormSetupHook(QWidget *form, bool flag);
// What a form calls (with flag true) once its components are built and sized, before it is
// shown; the same as CallFormSetupHook.
void SetupForm(QWidget *form, bool flag = true);
// The entry for a registered "TLookAndFeelWrapper"; the same as CallFormSetupHook.
void SetupFormByHook(QWidget *form, bool flag);

// The hook procedure: help context 1 for a form, PlaceForm(form, false) when flag is set and
// the form has a border, and the registered "TColorWrapper" applied to it.
void ApplyLookAndFeel(QWidget *form, bool flag);

// Lets the form see key presses before its controls do (the form's key preview): every child
// built so far reports its events to the form's event filter.
void InstallKeyPreview(QWidget *form);

// Program start and end of the look and feel: fills and empties the slot.
void StartLookAndFeel();
void StopLookAndFeel();

} // namespace widgets
