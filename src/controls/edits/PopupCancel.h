#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace widgets {

class TI_CustomChoiceEdit;

// The cancel mode of an edit's open popup: a mouse press anywhere in the program that is
// neither on the edit nor inside its popup closes the popup (CloseUp without accepting), as a
// click on another control does. Watches only while started.
class PopupCancelFilter final : public QObject
{
public:
    explicit PopupCancelFilter(TI_CustomChoiceEdit *edit);
    ~PopupCancelFilter() override;

    void Start(QWidget *popup);
    void Stop();
    bool Active() const { return m_active; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TI_CustomChoiceEdit *m_edit;
    QPointer<QWidget> m_popup;
    bool m_active = false;
};

} // namespace widgets
