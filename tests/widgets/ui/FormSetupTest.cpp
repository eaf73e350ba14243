// The form-setup hook on real forms shown offscreen, on a fake desktop of two monitors.
#include "ui/FormSetup.h"
#include "ui/FlatButton.h"
#include "ui/Monitors.h"

#include "core/ColorScheme.h"
#include "platform/ClassRegistry.h"

#include "support/FakeMonitors.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDialog>
#include <QPalette>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace formsetuptest {

using widgets::TFlatButton;

// A dialog as the suite's forms are written: components, size, position, then SetupForm.
class TFTestDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TFTestDialog(Qt::WindowFlags flags = {})
        : QDialog(nullptr, flags)
    {
        setObjectName(QStringLiteral("FTestDialog"));
        resize(400, 300);
        move(10, 20);
        ok = new TFlatButton(this);
        ok->setObjectName(QStringLiteral("fok"));
        cancel = new TFlatButton(this);
        cancel->setObjectName(QStringLiteral("fcancel"));
        widgets::SetFormPosition(this, widgets::FormPosition::ScreenCenter);
        widgets::SetupForm(this, true);
    }
    TFlatButton *ok;
    TFlatButton *cancel;
};

// A registered look-and-feel class, which takes the whole set-up over.
class TLookAndFeelWrapper : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void SetProperties(QObject *component) { lastForm = component; }
    static inline QObject *lastForm = nullptr;
};

} // namespace formsetuptest

namespace {

using formsetuptest::TFTestDialog;
using testsupport::FakeMonitors;

// The colour a flat button on a dialog is designed with.
QColor designedColor()
{
    QDialog dialog;
    return (new widgets::TFlatButton(&dialog))->Color();
}

std::string executableName()
{
    std::string exe(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    exe.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return exe.substr(exe.rfind('/') + 1);
}

// What the program does at start: the hook installed, the scheme applier registered; the
// program folder is a temporary one holding the scheme file.
class FormSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("TARVO_PROGRAM_DIR", dir.path().c_str(), 1);
        widgets::StartLookAndFeel();
        core::RegisterColorWrapper();
        widgets::SetPreferredMonitor(-1);
        QApplication::setActiveWindow(nullptr);
    }
    void TearDown() override
    {
        widgets::StopLookAndFeel();
        platform::ClassRegistry::unregisterClass("TColorWrapper");
        platform::ClassRegistry::unregisterClass("TLookAndFeelWrapper");
        widgets::SetPreferredMonitor(-1);
        unsetenv("TARVO_PROGRAM_DIR");
    }
    void writeScheme(const std::string &text)
    {
        testsupport::writeFileBytes(dir.file(executableName() + ".SKM"), text);
    }

    testsupport::TempDir dir;
    FakeMonitors desktop{FakeMonitors::twoSideBySide()};
};

TEST_F(FormSetupTest, SchemeFileIsNamedAfterTheProgram)
{
    EXPECT_EQ(core::ColorSchemeFileName(), dir.path() + executableName() + ".SKM");
}

TEST_F(FormSetupTest, ShownDialogGetsPlacementAndSchemeFromTheHookAlone)
{
    writeScheme(
        "Form_Color=$00FFFFFF\r\nTFlatButton_Color=clBlue\r\nFTestDialog.fok|Color=$000000FF\r\n");
    widgets::SetPreferredMonitor(1);

    TFTestDialog dialog;
    dialog.show();
    QApplication::processEvents();

    // Centred on the work area of monitor 1 (x 1980..3600, y 0..1050).
    EXPECT_EQ(dialog.pos(), QPoint(2590, 375));
    EXPECT_EQ(widgets::MonitorIndexOfForm(&dialog), 1);
    EXPECT_EQ(dialog.property("HelpContext").toInt(), 1);
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(255, 255, 255));
    EXPECT_EQ(dialog.ok->Color(), QColor(255, 0, 0));
    EXPECT_EQ(dialog.cancel->Color(), QColor(0, 0, 255));
}

TEST_F(FormSetupTest, DialogFollowsTheActiveFormsMonitor)
{
    QDialog main;
    main.setGeometry(2100, 100, 800, 600);
    main.show();
    QApplication::setActiveWindow(&main);

    TFTestDialog dialog;
    EXPECT_EQ(dialog.pos(), QPoint(2590, 375));
    QApplication::setActiveWindow(nullptr);
}

TEST_F(FormSetupTest, BorderlessFormKeepsItsPositionButTakesTheScheme)
{
    writeScheme("TFlatButton_Color=clRed\n");
    widgets::SetPreferredMonitor(1);
    TFTestDialog dialog(Qt::FramelessWindowHint);
    EXPECT_EQ(dialog.pos(), QPoint(10, 20));
    EXPECT_EQ(dialog.ok->Color(), QColor(255, 0, 0));
}

TEST_F(FormSetupTest, WithoutSchemeFileFormsKeepTheirDesign)
{
    TFTestDialog dialog;
    EXPECT_EQ(dialog.ok->Color(), designedColor());
    EXPECT_FALSE(dialog.autoFillBackground());
    EXPECT_EQ(dialog.property("HelpContext").toInt(), 1);
}

TEST_F(FormSetupTest, UnregisteredColorWrapperSkipsOnlyTheColours)
{
    writeScheme("TFlatButton_Color=clRed\n");
    platform::ClassRegistry::unregisterClass("TColorWrapper");
    widgets::SetPreferredMonitor(1);
    TFTestDialog dialog;
    EXPECT_EQ(dialog.ok->Color(), designedColor());
    EXPECT_EQ(dialog.pos(), QPoint(2590, 375));
}

TEST_F(FormSetupTest, RemovedHookMakesSetupFormANoOp)
{
    writeScheme("TFlatButton_Color=clRed\n");
    widgets::SetPreferredMonitor(1);
    widgets::RemoveFormSetupHook();
    TFTestDialog dialog;
    EXPECT_EQ(dialog.pos(), QPoint(10, 20));
    EXPECT_EQ(dialog.ok->Color(), designedColor());
    EXPECT_FALSE(dialog.property("HelpContext").isValid());
}

QWidget *hookedForm = nullptr;
bool hookedFlag = false;

void recordingHook(QWidget *form, bool flag)
{
    hookedForm = form;
    hookedFlag = flag;
}

TEST_F(FormSetupTest, InstalledProcedureReceivesBothArguments)
{
    widgets::InstallFormSetupHook(&recordingHook);
    QWidget form;
    widgets::SetupForm(&form, false);
    EXPECT_EQ(hookedForm, &form);
    EXPECT_FALSE(hookedFlag);
    widgets::SetupFormByHook(&form, true);
    EXPECT_TRUE(hookedFlag);
    hookedForm = nullptr;
}

TEST_F(FormSetupTest, FlagFalseColoursWithoutPlacing)
{
    writeScheme("TFlatButton_Color=clRed\n");
    widgets::SetPreferredMonitor(1);
    QWidget form;
    form.setGeometry(10, 20, 400, 300);
    auto *button = new formsetuptest::TFlatButton(&form);
    widgets::ApplyLookAndFeel(&form, false);
    EXPECT_EQ(form.pos(), QPoint(10, 20));
    EXPECT_EQ(button->Color(), QColor(255, 0, 0));
}

TEST_F(FormSetupTest, RegisteredLookAndFeelClassTakesTheSetupOver)
{
    writeScheme("TFlatButton_Color=clRed\n");
    widgets::SetPreferredMonitor(1);
    platform::ClassRegistry::registerClass<formsetuptest::TLookAndFeelWrapper>(
        "TLookAndFeelWrapper");
    TFTestDialog dialog;
    EXPECT_EQ(formsetuptest::TLookAndFeelWrapper::lastForm, &dialog);
    EXPECT_EQ(dialog.pos(), QPoint(10, 20));
    EXPECT_EQ(dialog.ok->Color(), designedColor());
    formsetuptest::TLookAndFeelWrapper::lastForm = nullptr;
}

} // namespace

#include "FormSetupTest.moc"
