#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform {

// The search options of the find and replace dialogs (the values Windows gives them).
enum TFindOption : unsigned {
    frDown = 0x01,
    frWholeWord = 0x02,
    frMatchCase = 0x04,
    frFindNext = 0x08,
    frReplace = 0x10,
    frReplaceAll = 0x20,
};

// The platform's non-modal find dialog: the text to find and the options; "find next" raises
// OnFind. A close request may be posted from anywhere; it closes the dialog later.
class TFindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TFindDialog(QWidget *parent = nullptr);

    // Windows-1252 texts.
    std::string FindText() const;
    void SetFindText(const std::string &text);
    unsigned Options() const;
    void SetOptions(unsigned options);
    // Shows the dialog without waiting; the focus goes to the find text.
    void Execute();
    // Posts a close request to the dialog; it is not waited for.
    void CloseDialog();

    std::function<void(TFindDialog &)> OnFind;

    QLineEdit *edtFind;
    QCheckBox *cbMatchCase;
    QCheckBox *cbWholeWord;
    QRadioButton *rbUp;
    QRadioButton *rbDown;
    QPushButton *btnFindNext;
    QPushButton *btnCancel;

protected:
    // The replace dialog puts its rows under the find row and its buttons under find next.
    TFindDialog(QWidget *parent, bool replace);
    void setAction(unsigned action);

    QLineEdit *edtReplace = nullptr;
    QPushButton *btnReplace = nullptr;
    QPushButton *btnReplaceAll = nullptr;

private:
    unsigned m_action = 0;
};

// The platform's non-modal replace dialog: also the replacement; "replace" and "replace all"
// raise OnReplace with frReplace or frReplaceAll set.
class TReplaceDialog : public TFindDialog
{
    Q_OBJECT
public:
    explicit TReplaceDialog(QWidget *parent = nullptr);

    std::string ReplaceText() const;
    void SetReplaceText(const std::string &text);

    std::function<void(TReplaceDialog &)> OnReplace;

    QLineEdit *replaceEdit() const { return edtReplace; }
    QPushButton *replaceButton() const { return btnReplace; }
    QPushButton *replaceAllButton() const { return btnReplaceAll; }
};

} // namespace platform
