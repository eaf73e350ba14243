/*
 * Checks a modal memo editor whose form class is looked up by name. Each test registers a class
 * under kFullMemoFormClass, arms a driver that acts on the dialog once it appears, and only then
 * calls show, which returns the modal result. The registration is shared by the whole process, so
 * it has to be taken back between cases and after each test.
 */
#include "editor/documents/FullMemoForm.h"

#include "support/DialogDriver.h"

#include <gtest/gtest.h>

#include <QDialog>

namespace memotest {

// Stands in for a module's full-memo form.
class TMemoTestForm final : public core::TFTarvoChannel
{
    Q_OBJECT
public:
    Q_INVOKABLE TMemoTestForm() = default;
};

// Registered by name but no plug-in form.
class TPlainMemoForm final : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE TPlainMemoForm() = default;
};

} // namespace memotest

namespace {

using platform::ClassRegistry;

class FullMemoForm : public ::testing::Test
{
protected:
    // Runs even when a test fails, so no registration leaks into the next test.
    void TearDown() override { ClassRegistry::unregisterClass(office::kFullMemoFormClass); }

    // The arguments are fixed, and the second test reads several of them back from the form's data
    // object: the leading 1 as Value1, 20000 as Value6 and the last 1 as Value10.
    int show(std::vector<std::string> &lines)
    {
        return office::ShowFullMemoForm(1,
                                        0,
                                        0,
                                        lines,
                                        "Emailadressen bearbeiten",
                                        20000,
                                        0,
                                        0,
                                        0,
                                        "TSendTargetChanger.Send.Editor.Adress",
                                        1,
                                        {});
    }
};

TEST_F(FullMemoForm, WithoutAUsableFormNothingIsShownAndTheLinesStay)
{
    struct Case
    {
        const char *name;
        void (*registerForm)();
    };
    const Case cases[] = {
        {"nothing registered", [] {}},
        {"a dialog that is no channel form",
         [] {
             ClassRegistry::registerClass<memotest::TPlainMemoForm>(office::kFullMemoFormClass);
         }},
        {"a simple function, which is a channel class but no form",
         [] {
             ClassRegistry::registerClass<core::TFTarvoSimpleFunction>(office::kFullMemoFormClass);
         }},
    };
    for (const Case &c : cases) {
        // TearDown only runs after the whole loop, so the class left by the previous case has to
        // be removed here.
        ClassRegistry::unregisterClass(office::kFullMemoFormClass);
        c.registerForm();
        // A form that did appear is closed, so a failing case cannot hang the run.
        bool appeared = false;
        QObject guard;
        testsupport::whenShown<QDialog>(
            [&](QDialog &d) {
                appeared = true;
                // 5 differs from the expected 0, so a dialog that did open also fails the result
                // check.
                d.done(5);
            },
            &guard);
        std::vector<std::string> lines{"a@b.de", "c@d.de"};
        EXPECT_EQ(show(lines), 0) << c.name;
        EXPECT_EQ(lines, (std::vector<std::string>{"a@b.de", "c@d.de"})) << c.name;
        EXPECT_FALSE(appeared) << c.name;
    }
}

TEST_F(FullMemoForm, TheFormEditsTheCallersLinesAndItsModalResultIsReturned)
{
    ClassRegistry::registerClass<memotest::TMemoTestForm>(office::kFullMemoFormClass);
    // Filled while the form is open and checked after show has returned, so no check relies on the
    // form's data object still existing.
    office::TFullMemoInterface seen;
    std::vector<std::string> *seenLines = nullptr;
    QObject guard;
    testsupport::whenShown<memotest::TMemoTestForm>(
        [&](memotest::TMemoTestForm &form) {
            auto *data = qobject_cast<office::TFullMemoInterface *>(form.ChannelInterface);
            if (!data) {
                // A missing or foreign data object ends the dialog with 9 instead of leaving it
                // open, and the check for 1 then fails.
                form.done(9);
                return;
            }
            seenLines = data->Lines;
            seen.Value1 = data->Value1;
            seen.Value2 = data->Value2;
            seen.Value6 = data->Value6;
            seen.Value10 = data->Value10;
            seen.Caption = data->Caption;
            seen.ContextKey = data->ContextKey;
            // One line is replaced and one appended, so both a changed entry and a grown list must
            // reach the caller.
            data->Lines->at(1) = "neu@d.de";
            data->Lines->push_back("x@y.de");
            form.done(1);
        },
        &guard);
    std::vector<std::string> lines{"a@b.de", "c@d.de"};
    EXPECT_EQ(show(lines), 1);
    // Equal addresses prove that the form works on the caller's own vector and not on a copy that
    // is written back.
    EXPECT_EQ(seenLines, &lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"a@b.de", "neu@d.de", "x@y.de"}));
    EXPECT_EQ(seen.Value1, 1);
    EXPECT_EQ(seen.Value2, 0);
    EXPECT_EQ(seen.Value6, 20000);
    EXPECT_EQ(seen.Value10, 1);
    EXPECT_EQ(seen.Caption, "Emailadressen bearbeiten");
    EXPECT_EQ(seen.ContextKey, "TSendTargetChanger.Send.Editor.Adress");
}

} // namespace

#include "FullMemoFormTest.moc"
