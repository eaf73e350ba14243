// The form-setup hook on real forms shown offscreen, on a fake desktop of two monitors.
#include "ui/FormSetup.h"
#include "ui/FlatButton.h"
#include "ui/MessageBox.h"
#include "ui/MessageBoxForm.h"
#include "ui/Monitors.h"
#include "ui/Panels.h"
#include "ui/SystemColors.h"

#include "core/ColorScheme.h"
#include "platform/ClassRegistry.h"

#include "support/FakeMonitors.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QTimer>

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
    // SetupForm comes last because the hook runs inside this call: it finds only components that
    // already exist and have their names, and it needs the size and the requested position to
    // centre the form.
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
    // Invokable so that it can be called by name through the meta-object. It only records the form
    // and changes nothing, which lets the test see that the normal set-up was skipped.
    Q_INVOKABLE void SetProperties(QObject *component) { lastForm = component; }
    // Static because the test registers the class and has no instance of its own to ask.
    static inline QObject *lastForm = nullptr;
};

} // namespace formsetuptest

namespace {

using formsetuptest::TFTestDialog;
using testsupport::FakeMonitors;

// The colour a flat button on a dialog is designed with.
QColor designedColor()
{
    // This dialog never calls SetupForm, so neither hook nor scheme can touch the button; its
    // colour is the baseline for tests that expect no colouring. The dialog deletes the button on
    // return.
    QDialog dialog;
    return (new widgets::TFlatButton(&dialog))->Color();
}

std::string executableName()
{
    // readlink returns a length and adds no terminator, so the buffer is cut to that length, or to
    // nothing on failure. For "/a/b/prog" the last slash is at 4 and the name starts at 5. Without
    // a slash, npos + 1 wraps to 0 and the whole string is kept.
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
        // A window left active would decide the monitor on which dialogs open.
        QApplication::setActiveWindow(nullptr);
    }
    // The hook, the class registry, the preferred monitor and the environment belong to the whole
    // process. All are reset here whatever the test did, including the look-and-feel class that a
    // single test registers.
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
    // Built with the fixture, so both monitors exist before SetUp runs and until after TearDown.
    FakeMonitors desktop{FakeMonitors::twoSideBySide()};
};

TEST_F(FormSetupTest, SchemeFileIsNamedAfterTheProgram)
{
    EXPECT_EQ(core::ColorSchemeFileName(), dir.path() + executableName() + ".SKM");
}

TEST_F(FormSetupTest, ShownDialogGetsPlacementAndSchemeFromTheHookAlone)
{
    // Colour values hold blue, green and red from high to low, so $000000FF is red. The key for
    // fok names one component and beats the class key, which still colours fcancel blue.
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
    // At x 2100 this form lies on monitor 1. No monitor is preferred here, so the active form
    // alone decides.
    QDialog main;
    main.setGeometry(2100, 100, 800, 600);
    main.show();
    QApplication::setActiveWindow(&main);

    TFTestDialog dialog;
    // Centred in the work area: 1980 + (1620 - 400) / 2 = 2590 and (1050 - 300) / 2 = 375. The
    // dialog is not shown, so the constructor's SetupForm has already placed it.
    EXPECT_EQ(dialog.pos(), QPoint(2590, 375));
    // Deactivates the main form before it goes out of scope.
    QApplication::setActiveWindow(nullptr);
}

TEST_F(FormSetupTest, BorderlessFormKeepsItsPositionButTakesTheScheme)
{
    writeScheme("TFlatButton_Color=clRed\n");
    widgets::SetPreferredMonitor(1);
    // The constructor asks for the screen centre and monitor 1 is preferred, yet a frameless form
    // stays where it was put.
    TFTestDialog dialog(Qt::FramelessWindowHint);
    EXPECT_EQ(dialog.pos(), QPoint(10, 20));
    EXPECT_EQ(dialog.ok->Color(), QColor(255, 0, 0));
}

TEST_F(FormSetupTest, WithoutSchemeFileFormsKeepTheirDesign)
{
    TFTestDialog dialog;
    EXPECT_EQ(dialog.ok->Color(), designedColor());
    EXPECT_FALSE(dialog.autoFillBackground());
    // Shows that the set-up did run and that only the colours had no source.
    EXPECT_EQ(dialog.property("HelpContext").toInt(), 1);
}

TEST_F(FormSetupTest, UnregisteredColorWrapperSkipsOnlyTheColours)
{
    writeScheme("TFlatButton_Color=clRed\n");
    // Undoes the registration made in SetUp; centring does not depend on this class.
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
    // Has to come before the dialog is built, since its constructor calls SetupForm.
    widgets::RemoveFormSetupHook();
    TFTestDialog dialog;
    EXPECT_EQ(dialog.pos(), QPoint(10, 20));
    EXPECT_EQ(dialog.ok->Color(), designedColor());
    // The set-up is what creates this property, so its absence proves that nothing ran.
    EXPECT_FALSE(dialog.property("HelpContext").isValid());
}

// The hook is a plain function without captures, so it leaves its arguments in globals.
QWidget *hookedForm = nullptr;
bool hookedFlag = false;

void recordingHook(QWidget *form, bool flag)
{
    hookedForm = form;
    hookedFlag = flag;
}

TEST_F(FormSetupTest, InstalledProcedureReceivesBothArguments)
{
    // Replaces the procedure that SetUp installed; TearDown stops the look and feel afterwards.
    widgets::InstallFormSetupHook(&recordingHook);
    QWidget form;
    widgets::SetupForm(&form, false);
    EXPECT_EQ(hookedForm, &form);
    EXPECT_FALSE(hookedFlag);
    // Passes the opposite flag, so the recorded value can only change if this second entry point
    // reaches the hook too.
    widgets::SetupFormByHook(&form, true);
    EXPECT_TRUE(hookedFlag);
    // The form dies with this test, so its address must not stay behind.
    hookedForm = nullptr;
}

TEST_F(FormSetupTest, FlagFalseColoursWithoutPlacing)
{
    writeScheme("TFlatButton_Color=clRed\n");
    // Would move the form to monitor 1 if the false flag were ignored.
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
    // The scheme and the preferred monitor are both set so that either would show on the dialog if
    // the normal set-up still ran.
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

TEST_F(FormSetupTest, SchemeKeysColourPanelsAndGroupBoxesByName)
{
    // A key for one component is the form's name, a dot, the component's name, a bar and the
    // property; a class key joins class and property with an underscore. The three values are red,
    // green and blue.
    writeScheme("FMain001.FPbottom|Color=$000000FF\r\n"
                "FMain001.FlatGroupBox1|Color=$0000FF00\r\n"
                "TPanel_Color=$00FF0000\r\n");
    QWidget form;
    form.setObjectName(QStringLiteral("FMain001"));
    form.resize(300, 200);
    auto *bottom = new widgets::TFlatPanel(&form);
    bottom->setObjectName(QStringLiteral("FPbottom"));
    bottom->setGeometry(0, 100, 300, 100);
    // The group box and the panel sit inside the lower panel, not directly on the form. Their keys
    // still name only form and component, whatever the nesting.
    auto *group = new widgets::TFlatGroupBox(bottom);
    group->setObjectName(QStringLiteral("FlatGroupBox1"));
    group->setGeometry(10, 10, 120, 80);
    auto *panel = new widgets::TPanel(bottom);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(200, 10, 90, 80);
    widgets::ApplyLookAndFeel(&form, false);

    const QImage image = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The style may shade a group box's inside slightly.
    auto near = [&](int x, int y, const QColor &want) {
        const QColor got(image.pixel(x, y));
        return std::abs(got.red() - want.red()) < 8 && std::abs(got.green() - want.green()) < 8
               && std::abs(got.blue() - want.blue()) < 8;
    };
    // The samples avoid each other's areas: x 150 falls in the gap between the group box, which
    // ends at 129, and the panel, which starts at 200. The other two are the centres of those
    // controls.
    EXPECT_TRUE(near(150, 150, QColor(255, 0, 0))) << "the panel's own key";
    EXPECT_TRUE(near(70, 150, QColor(0, 255, 0))) << "the group box";
    EXPECT_TRUE(near(245, 150, QColor(0, 0, 255))) << "the class key";
}

// The edges the scheme colours or removes, read back from the rendered form.
TEST_F(FormSetupTest, SchemeKeysSetBevelsAndBorderColoursOfPanelsAndGroupBoxes)
{
    writeScheme("TFlatGroupBox_ColorBorder=$000000FF\r\n"
                "TFlatPanel_ColorHighLight=$0000FF00\r\n"
                "FMain001.FlatPanel1|ColorShadow=$00FF0000\r\n"
                "FMain001.Raised|BevelOuter=-1\r\n"
                "FMain001.Lowered|BevelOuter=1\r\n"
                "FMain001.NoBevel|BevelOuter=0\r\n");
    QWidget form;
    form.setObjectName(QStringLiteral("FMain001"));
    form.resize(400, 200);
    const QColor face(200, 200, 200);
    // A grey that no key uses, so an edge pixel of this colour means that no edge was drawn there.
    widgets::SetFaceColor(&form, face);
    auto add = [&](QWidget *w, const char *name, int x) {
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(x, 10, 80, 100);
        return w;
    };
    auto *group = add(new widgets::TFlatGroupBox(&form), "Group", 10);
    add(new widgets::TFlatPanel(&form), "FlatPanel1", 100);
    add(new widgets::TPanel(&form), "Raised", 190);
    add(new widgets::TPanel(&form), "Lowered", 280);
    auto *none = add(new widgets::TPanel(&form), "NoBevel", 370);
    // At 80 pixels wide the panel would reach x 449 on a form of 400; with 25 it ends at 394.
    none->resize(25, 100);
    for (auto *panel : form.findChildren<widgets::TFlatPanel *>())
        panel->setColor(face);
    widgets::ApplyLookAndFeel(&form, false);

    const QImage image = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto at = [&](int x, int y) { return QColor(image.pixel(x, y)); };
    const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
    // The group box's frame lies below its caption, on its left and right edges.
    auto redWithin = [&](int from, int to, int y) {
        for (int x = from; x <= to; ++x)
            if (at(x, y) == red)
                return true;
        return false;
    };
    EXPECT_TRUE(redWithin(10, 13, 80)) << "left border of the group box";
    EXPECT_TRUE(redWithin(86, 89, 80)) << "right border of the group box";
    EXPECT_EQ(at(50, 80), group->palette().color(QPalette::Window)) << "inside stays face";

    // The panel covers x 100 to 179 and y 10 to 109. Left and top edges take the highlight, right
    // and bottom edges the shadow.
    EXPECT_EQ(at(100, 50), green) << "flat panel: class key for the highlight";
    EXPECT_EQ(at(140, 10), green);
    EXPECT_EQ(at(179, 50), blue) << "flat panel: its own key for the shadow";
    EXPECT_EQ(at(140, 109), blue);

    // -1 leaves the platform's default (raised) in place; 1 lowers; 0 removes the bevel.
    EXPECT_EQ(at(190, 50), widgets::clBtnHighlight());
    EXPECT_EQ(at(269, 50), widgets::clBtnShadow());
    // Lowering swaps the two colours: the shadow is now on the left and the highlight on the
    // right.
    EXPECT_EQ(at(280, 50), widgets::clBtnShadow());
    EXPECT_EQ(at(359, 50), widgets::clBtnHighlight());
    EXPECT_EQ(at(370, 50), face);
    EXPECT_EQ(at(370, 10), face);
}

TEST_F(FormSetupTest, MessageBoxOpensOnTheActiveFormsMonitor)
{
    QDialog main;
    main.setGeometry(2100, 100, 800, 600);
    main.show();
    QApplication::setActiveWindow(&main);
    // Kept outside the timer's lambda because the box is gone by the time the checks run.
    QRect shownAt;
    // Queued before the box opens, since ShowInfoBox returns only once the box is closed; the
    // timer fires in the event loop that runs meanwhile.
    QTimer::singleShot(0, [&] {
        QPointer<QWidget> box = QApplication::activeModalWidget();
        ASSERT_TRUE(box);
        shownAt = box->frameGeometry();
        // Closes the box in a later turn of the loop. The guarded pointer turns null if the box
        // has been destroyed by then.
        QTimer::singleShot(0, [box] {
            if (box)
                static_cast<widgets::TFSB_BOX *>(box.data())->done(0);
        });
    });
    widgets::ShowInfoBox("Auf dem rechten Monitor");
    QApplication::setActiveWindow(nullptr);

    // Monitor 1's work area: x 1980..3600, y 0..1050; the box sits in its middle.
    EXPECT_TRUE(QRect(1980, 0, 1620, 1050).contains(shownAt)) << shownAt.x() << "," << shownAt.y();
    // 810 is half of the work area's width of 1620. The tolerance absorbs rounding when the box's
    // width is odd.
    EXPECT_NEAR(shownAt.center().x(), 1980 + 810, 2);
}

// A dialog laid out in pixels for a narrow font: the labels are too small for their texts.
class TFNarrowDialog : public QDialog
{
public:
    TFNarrowDialog()
    {
        setObjectName(QStringLiteral("FNarrowDialog"));
        left = new QLabel(QStringLiteral("Anzahl der Ausdrucke:"), this);
        left->setGeometry(8, 8, 40, 8);
        right = new QLabel(QStringLiteral("Layout sichern und schlie\u00DFen"), this);
        right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        right->setGeometry(300, 40, 50, 16);
        // Makes minimum and maximum size equal, so the set-up has to raise both limits to let the
        // form grow. It must precede SetupForm, which runs in this constructor.
        setFixedSize(360, 70);
        widgets::SetupForm(this, true);
    }
    QLabel *left;
    QLabel *right;
};

TEST_F(FormSetupTest, FormGrowsSoThatNoLabelIsCut)
{
    TFNarrowDialog dialog;
    for (QLabel *label : {dialog.left, dialog.right}) {
        // The needed size is taken from the label itself, so the test holds for whichever font is
        // installed.
        const QSize hint = label->sizeHint();
        EXPECT_GE(label->width(), hint.width()) << label->text().toStdString();
        EXPECT_GE(label->height(), hint.height()) << label->text().toStdString();
        EXPECT_TRUE(dialog.rect().contains(label->geometry())) << label->text().toStdString();
    }
    // The right-aligned label keeps its right edge next to whatever follows it.
    EXPECT_EQ(dialog.right->geometry().right(), 349);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "a fixed-size form stays fixed";
}

} // namespace

#include "FormSetupTest.moc"
