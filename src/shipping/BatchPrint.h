#pragma once

#include "platform/desktop/PostedMessage.h"
#include "sending/BatchPrinting.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QSpinBox;
class QTableWidget;

namespace platform {
class TPrinterSource;
}

namespace widgets {
class TFlatButton;
}

namespace shipping {

// The small non-modal window of a batch print: the user unticks and reorders the document
// files, sets the pause between two jobs and goes on to the printer; while the print thread
// works, the window is hidden and shows the progress in the common progress window. At most
// one exists at a time.
class TFBatchPrintSetup final : public QWidget
{
    Q_OBJECT

public:
    explicit TFBatchPrintSetup(QWidget *parent = nullptr);
    ~TFBatchPrintSetup() override;

    std::vector<std::string> Files;
    std::vector<int> Preselected;
    std::vector<std::string> DisplayTexts;
    std::vector<std::string> ProgramPrintedExts;
    int PauseSeconds = 5;

    QLabel *HTMLabel1 = nullptr;
    QTableWidget *ED = nullptr;
    QLabel *Label1 = nullptr;
    QSpinBox *dpause = nullptr;
    widgets::TFlatButton *FlatButton1 = nullptr;
    widgets::TFlatButton *fclose = nullptr;

    // The files of the ticked rows, in the order the rows are shown.
    std::vector<std::string> TickedFilesInShownOrder() const;
    // The "&Weiter" button's work.
    void fcloseClick();

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void WMFill(platform::Message &message);
    void WMProgress(platform::Message &message);
    void FitFileColumn();

    platform::MessageMap m_messages;
};

// Opens the batch window for the files (closing an open one first); nothing for no files.
void ShowBatchPrint(const std::vector<std::string> &files,
                    const std::vector<int> &preselected,
                    const std::vector<std::string> &displayTexts);
void ShowBatchPrintSetup(const std::vector<std::string> &files,
                         const std::vector<int> &preselected,
                         const std::vector<std::string> &displayTexts,
                         const std::vector<std::string> &programPrintedExts);
void CloseBatchPrint();
void CloseBatchPrintSetup();
// The open batch window, nullptr when none.
TFBatchPrintSetup *BatchPrintWindow();

// Where the batch window asks for the printer and the copies; the system's print dialog
// unless a test installs another (nullptr restores it).
void SetBatchPrinterSource(std::shared_ptr<platform::TPrinterSource> source);

// The batch printing the editor's document lists reach through the office layer.
class ShippingBatchPrinting final : public office::BatchPrinting
{
public:
    void ShowBatchPrint(const std::vector<std::string> &files,
                        const std::vector<int> &preselected,
                        const std::vector<std::string> &displayTexts) override;
    void CloseBatchPrint() override;
};

} // namespace shipping
