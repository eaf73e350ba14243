#pragma once

#include "editor/documents/OrdersRevisions.h"

#include <string>
#include <vector>

namespace office {

// The window "Zuletzt erstellt": the PDF documents created lately that still exist, newest
// first; the marked ones go into the caller's attachment list. At most one exists.
class TOrdersPDFHistory final : public TOrdersRevsions
{
    Q_OBJECT

public:
    explicit TOrdersPDFHistory(QWidget *owner = nullptr);
    ~TOrdersPDFHistory() override;

    // Lines "path=stamp"; a path that is no existing file is skipped, a stamp that is 0 or no
    // number means the file's last write time.
    void LoadList(const std::vector<std::string> &lines, const std::string &folder) override;
    // Adds the copied files to the target list and closes the window.
    void InsertSelected() override;
    void StartDrag(const std::vector<std::string> &files) override;

    // The caller's list that receives the chosen files (not owned).
    std::vector<std::string> *Target = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;
};

// The list file of history `number`: "<folder>/PDFHistory/PDFHistory-<number>.txt", the
// temporary folder standing in for an empty folder; the sub-folder is created.
std::string GetPDFHistoryFileName(const std::string &folder, int number);

// Shows the history list `number` of the folder; the marked files go to `target`, which must
// outlive the window (ClosePDFHistory before it goes). When the window is open already it is
// only brought up, with its list and target. Without entries the user is told how the list
// fills, and no window opens.
void ShowPDFHistory(int number,
                    const std::string &folder,
                    std::vector<std::string> *target,
                    QWidget *owner);
// Closes the open history window and returns once it is gone.
void ClosePDFHistory();
// The open history window, nullptr when none.
TOrdersPDFHistory *PDFHistoryWindow();

} // namespace office
