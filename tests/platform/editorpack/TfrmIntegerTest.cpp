/*
 * Runs the number prompt twice on one form, once accepted with a new value and once dismissed with
 * Esc, after checking that its caption and label arrive converted from Windows-1252.
 */
#include "platform/editorpack/TfrmInteger.h"
#include "platform/text/Cp1252.h"

#include "support/DialogDriver.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>

namespace {

TEST(TfrmIntegerTest, OkReturnsTheEnteredNumberEscKeepsNothing)
{
    platform::TfrmInteger form;
    form.Init(platform::Cp1252::fromUtf8("Zeilen hinzufügen"),
              platform::Cp1252::fromUtf8("Anza&hl der Zeilen:"),
              1);
    // The range includes both the starting 1 and the 7 entered later; a QSpinBox would clamp a
    // value outside it.
    form.SetRange(1, 100);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Zeilen hinzufügen"));
    auto *label = form.findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    // The ampersand marks the shortcut letter and remains part of what text() returns, although it
    // is not drawn.
    EXPECT_EQ(label->text(), QStringLiteral("Anza&hl der Zeilen:"));
    testsupport::whenShown<platform::TfrmInteger>([](platform::TfrmInteger &shown) {
        shown.findChild<QSpinBox *>(QStringLiteral("seValue"))->setValue(7);
        shown.accept();
    });
    ASSERT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(form.Value(), 7);

    testsupport::whenShown<platform::TfrmInteger>([](platform::TfrmInteger &shown) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&shown, &esc);
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
}

} // namespace
