#pragma once

namespace widgets {

// The suite's modal results: the value a dialog closes with (QDialog::done) and exec returns.
// Closing a suite dialog by its window's close button gives mrCancel.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

} // namespace widgets
