/*
 * Shows one labelled spin box and hands its number back through Value. Init fills in the texts and
 * the number and sizes the edit to the caption.
 */
#include "platform/editorpack/TfrmInteger.h"

#include "platform/editorpack/FormParts.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/text/Cp1252.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace platform {

TfrmInteger::TfrmInteger(QWidget *parent)
    : QDialog(parent)
    , m_label(new QLabel(this))
    , m_value(new QSpinBox(this))
{
    setObjectName(QStringLiteral("frmInteger"));
    setWindowTitle(RvaQText(rvam::IntegerTitle));
    m_value->setObjectName(QStringLiteral("seValue"));
    m_value->setRange(-999999, 999999);
    m_label->setBuddy(m_value);
    auto *form = new QFormLayout(this);
    form->addRow(m_label, m_value);
    auto *buttons = okCancel(this);
    form->addRow(buttons);
    form->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmInteger::Init(const std::string &caption, const std::string &labelText, int value)
{
    setWindowTitle(Cp1252::toQString(caption));
    m_label->setText(Cp1252::toQString(labelText));
    // the form is as wide as its controls; a long caption would be cut in the title bar
    const int titleWidth = fontMetrics().horizontalAdvance(windowTitle()) + 120;
    // The edit takes up what the label leaves of the title width: a title of 420 and a label of
    // 100 give 320. It is at least 80 wide.
    m_value->setMinimumWidth(std::max(80, titleWidth - m_label->sizeHint().width()));
    m_value->setAccessibleName(Cp1252::toQString(labelText).remove(QLatin1Char('&')));
    m_value->setValue(value);
    m_value->selectAll();
    m_value->setFocus();
}

void TfrmInteger::SetRange(int minimum, int maximum)
{
    // QSpinBox pulls its value into the range in force, so a range beyond the default 999999 has
    // to be set before Init passes such a value.
    m_value->setRange(minimum, maximum);
}

int TfrmInteger::Value() const
{
    return m_value->value();
}

} // namespace platform
