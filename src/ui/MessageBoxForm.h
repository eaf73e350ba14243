#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

#include <memory>
#include <string>

class QComboBox;
class QFrame;
class QLabel;
class QScrollArea;

namespace widgets {

class TFlatButton;

// The suite's modal message box: an HTML message over one of three button panels (question,
// message, input), an optional help panel, and the keyboard rules of the suite's dialogs.
class TFSB_BOX final : public QDialog
{
    Q_OBJECT

public:
    // ScreenSize decides the large-screen sizes and the height limit; empty: the primary
    // screen's size.
    explicit TFSB_BOX(QWidget *owner = nullptr, QSize screenSize = {});
    ~TFSB_BOX() override;

    // Message label text (already in the box's HTML form, Windows-1252).
    void setMessageHtml(const std::string &html);
    // The message as the label shows it (rich text), without the line layout around it.
    const QString &messageHtml() const { return m_messageHtml; }
    // Stored help text; a "Hilfe" button unfolds it.
    void setHelpText(const std::string &text) { m_helpText = text; }
    const std::string &helpText() const { return m_helpText; }
    // Shows the help text below the message; the clicked "Hilfe" button is disabled.
    void showHelp(TFlatButton *clicked);
    // Lays the box out as its show handler does: label height, panel position, client height.
    void layoutForShow();
    bool closingByLink() const { return m_closingByLink; }
    // The box never grows beyond 70 % of the screen height.
    int MaxHeight() const { return m_maxHeight; }

    QFrame *Pquestion = nullptr;
    QFrame *Pmsg = nullptr;
    QFrame *FP_help = nullptr;
    QFrame *Pinput = nullptr;
    QFrame *Panel1 = nullptr;
    QFrame *Panel2 = nullptr;
    QFrame *Panel3 = nullptr;
    QFrame *FlatPanel1 = nullptr;
    TFlatButton *FB_OK = nullptr;     // "Ja"
    TFlatButton *FB_BREAK1 = nullptr; // "Nein"
    TFlatButton *FBhelpQ = nullptr;
    TFlatButton *FB_BREAK2 = nullptr; // "Schließen"
    TFlatButton *FBhelpS = nullptr;
    TFlatButton *FB_ICANCEL = nullptr; // "Abbrechen"
    TFlatButton *FB_IOK = nullptr;     // "Übernehmen"
    TFlatButton *FB_HELPI = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *FINPE = nullptr;
    QLabel *messageLabel = nullptr;
    // Holds messageLabel; scrolls a message taller than the box may grow.
    QScrollArea *messageScroll = nullptr;
    QLabel *helpLabel = nullptr;

    // Hooks a combo into the box's key handling (Enter acts as "Übernehmen").
    void attachInputCombo(QComboBox *combo);

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    bool handleKey(QKeyEvent *e);
    void onLink(const QString &link);
    void placePanels();
    QFrame *makePanel(QWidget *parent, const QColor &color);
    TFlatButton *
    makeButton(QWidget *parent, const char *caption, int left, int top, int width, int modalResult);
    int labelHeight(QLabel *label) const;

    QSize m_screen;
    std::string m_helpText;
    QString m_messageHtml;
    bool m_closingByLink = false;
    int m_clientHeight = 0;
    int m_maxHeight = 0;
};

// A new box owned by nobody (the application), white, as every Show routine starts it.
std::unique_ptr<TFSB_BOX> CreateMessageBox();

} // namespace widgets
