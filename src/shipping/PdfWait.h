#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QProgressBar;
class QTimer;
class QToolButton;

namespace shipping {

// The wait for a PDF file: polls the PDF spool folder for the output program's copy of the
// file and closes with 1 when it is there, 3 after the time limit, 2 when the user stops
// waiting. The copy is deleted when the dialog closes, whatever the result.
class TFPDFWait final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int TimerIntervalMs = 100;
    static constexpr std::int64_t TimeLimitMs = 179999; // more than this is a time-out
    static constexpr int SettleMs = 200;                // lets the output program finish the copy

    explicit TFPDFWait(std::string fileName, QWidget *parent = nullptr);
    ~TFPDFWait() override;

    const std::string &FileName() const { return m_fileName; }
    bool CancelMark() const { return m_cancelMark; }

    QLabel *Label1 = nullptr;
    QProgressBar *Progress = nullptr;
    QToolButton *fbreak = nullptr;
    QTimer *Timer1 = nullptr;

    // Seam: the tick count in milliseconds (nullptr restores the steady clock), so a test can
    // let the time limit pass without waiting for it.
    static void setTickSourceForTests(std::function<std::int64_t()> source);

public slots:
    void done(int result) override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Timer1Timer();
    void fbreakClick();
    void FormCloseQuery();

    std::string m_fileName;
    std::int64_t m_startTick = 0;
    bool m_cancelMark = false;
    bool m_closing = false;
};

// After a PDF job was written: the file goes on the clipboard (its link as text and the file
// as a uri-list); unless `noWait`, the wait dialog runs under the PDF wait cursor and its
// result is reported (where the file is, with links; or the time-out).
void ShowPDFResult(const std::string &fileName, bool noWait);

} // namespace shipping
