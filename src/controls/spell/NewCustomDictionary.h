#pragma once

#include "controls/spell/ConfigurationDialogCtrl.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;

namespace widgets {

class TFlatButton;

// The name prompt for a new custom dictionary: Enter closes with mrOk when a name was typed,
// else with mrCancel; Esc closes with mrCancel.
class TFNewCustomDictionary final : public QDialog
{
    Q_OBJECT

public:
    explicit TFNewCustomDictionary(QWidget *owner = nullptr);
    ~TFNewCustomDictionary() override;

    // The entered name, trimmed (Windows-1252).
    std::string Name() const;

    TConfigurationDialogCtrl DialogControl;
    QLabel *EditLabel = nullptr;
    QLineEdit *NameEdit = nullptr;
    TFlatButton *OKButton = nullptr;
    TFlatButton *CancelButton = nullptr;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void DialogControlConfigurationAvailable();
};

} // namespace widgets
