#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QProgressBar;

namespace widgets {

// The small always-on-top "Fortschritt.." window: a one-line HTML text over a progress bar,
// created on first use and released when the action ends.
class TFPercenter final : public QWidget
{
    Q_OBJECT

public:
    explicit TFPercenter(QWidget *parent = nullptr);

    QLabel *HTMLabel1 = nullptr;
    QProgressBar *FlatProgressBar = nullptr;
};

// Creates the window on first use; text, then Min, Max and Position each raised to at least 1;
// slightly transparent, shown and painted at once.
void ShowProgress(const std::string &msg, int min, int max, int position);
// Only while the window exists: a non-empty text replaces the old one; Position at least 1.
void UpdateProgress(const std::string &msg, int position);
// Releases the window; always 0.
int HideProgress();
// The window while it exists.
TFPercenter *ProgressWindow();

} // namespace widgets
