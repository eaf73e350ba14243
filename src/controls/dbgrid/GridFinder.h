#pragma once

#include <QDialog>
#include <QRect>

#include <string>
#include <vector>

namespace widgets {

// The base form of the search-and-select popups a sorted grid opens while the user types: it
// takes the typed key and search lines, is shown below the current cell and hands back a key
// (27 when not closed with OK) and two result texts.
class TFCustomGridFinder : public QDialog
{
    Q_OBJECT
public:
    explicit TFCustomGridFinder(QWidget *parent = nullptr);
    ~TFCustomGridFinder() override;

    // Returns Key and resets it to 0.
    int TakeKey();
    // The open finder of the process, or null.
    static TFCustomGridFinder *OpenFinder();

    QRect WorkArea;
    std::vector<std::string> Lines;
    int Key = 0;
    std::string SortFieldName;
    int ShowLeft = 0;
    int ShowTop = 0;
    std::string LinesText;
    std::string Param;
    std::string Result1;
    std::string Result2;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    virtual void FormShow();
    virtual void FormKeyDown(int &key, Qt::KeyboardModifiers shift)
    {
        (void)key;
        (void)shift;
    }
    void keyPressEvent(QKeyEvent *event) override;
};

// Registers the finder base under its class name (done once at program start).
void RegisterGridFinder();

} // namespace widgets
