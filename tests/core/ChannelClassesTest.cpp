/*
 * Exercises the lookup of plug-in classes by name and the creation of objects from the class
 * reference found. A test registers one of the local classes, passes its name to FindChannelClass,
 * and hands the resulting reference to the creator for its kind: form, simple channel or simple
 * function. The registry is shared by all tests, so the fixture removes the local names after each
 * one. The local classes carry Q_OBJECT and need the moc output included at the end.
 */
#include "core/ChannelClasses.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QList>

namespace chantest {

// A plug-in channel that records the arguments its creation hands to Init.
class TRecordingChannel final : public core::TFTarvoSimpleChannel
{
    Q_OBJECT
public:
    // Q_INVOKABLE exposes the constructor to the meta-object, which Qt requires for making an
    // instance without knowing its type at compile time.
    Q_INVOKABLE TRecordingChannel() = default;
    void Init(const QVariant &p1,
              const QVariant &p2,
              const QVariant &p3,
              const QVariant &p4,
              const QVariant &p5,
              const QVariant &p6,
              const QVariant &p7,
              const QVariant &p8) override
    {
        received = {p1, p2, p3, p4, p5, p6, p7, p8};
    }
    // Stays empty until Init runs, so a creation that skipped Init would show up as a list of
    // length 0.
    QList<QVariant> received;
};

class TProviderFunction final : public core::TFTarvoSimpleFunction
{
    Q_OBJECT
public:
    Q_INVOKABLE TProviderFunction() = default;
    // The result joins the first text and the number of parameters: "/db/" with two parameters
    // gives "/db/:2".
    void Execute(const std::string &text1,
                 const std::string &,
                 std::string &result,
                 const std::string &,
                 const std::vector<std::string> &params) override
    {
        result = text1 + ":" + std::to_string(params.size());
    }
};

class TMemoForm final : public core::TFTarvoChannel
{
    Q_OBJECT
public:
    Q_INVOKABLE TMemoForm() = default;
};

// An ordinary form that is registered by name but is no plug-in.
class TPlainForm final : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE TPlainForm() = default;
};

} // namespace chantest

namespace {

using core::FindChannelClass;
using core::TChannelClassRef;
using platform::ClassRegistry;

class ChannelClassesTest : public ::testing::Test
{
protected:
    // Every name is removed whether or not the test registered it, so unregistering an unknown
    // name has to be harmless. A new local class needs its name in this list, or it stays visible
    // to later tests.
    void TearDown() override
    {
        for (const char *name :
             {"TRecordingChannel", "TProviderFunction", "TMemoForm", "TPlainForm"})
            ClassRegistry::unregisterClass(name);
    }
};

TEST_F(ChannelClassesTest, TheThreeBasesAreRegisteredAndAccepted)
{
    for (const char *name : {"TFTarvoChannel", "TFTarvoSimpleChannel", "TFTarvoSimpleFunction"}) {
        SCOPED_TRACE(name);
        TChannelClassRef found;
        EXPECT_TRUE(FindChannelClass(name, found));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->name, name);
    }
}

TEST_F(ChannelClassesTest, UnregisteredNameGivesFalseAndNoClass)
{
    TChannelClassRef found = ClassRegistry::find("TFTarvoChannel"); // stale value is replaced
    EXPECT_FALSE(FindChannelClass("TFMemoAdrFullform", found));
    EXPECT_EQ(found, nullptr);
}

// The return value and the reference answer different questions: the reference says whether the
// name is registered, the return value whether the class descends from an accepted base. Callers
// must therefore test the return value, not just the pointer.
TEST_F(ChannelClassesTest, RegisteredClassOutsideTheBasesIsRejectedButReturned)
{
    ClassRegistry::registerClass<chantest::TPlainForm>("TPlainForm");
    TChannelClassRef found;
    EXPECT_FALSE(FindChannelClass("TPlainForm", found));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->meta, &chantest::TPlainForm::staticMetaObject);
    // The creators check the base themselves and give null for a foreign class, even when the
    // caller ignored the failed lookup.
    EXPECT_EQ(core::CreateChannelForm(found), nullptr);
    EXPECT_EQ(core::CreateSimpleFunction(found), nullptr);
}

TEST_F(ChannelClassesTest, DescendantsOfEachBaseAreAccepted)
{
    ClassRegistry::registerClass<chantest::TRecordingChannel>("TRecordingChannel");
    ClassRegistry::registerClass<chantest::TProviderFunction>("TProviderFunction");
    ClassRegistry::registerClass<chantest::TMemoForm>("TMemoForm");
    // The second name is in lower case although it was registered in mixed case, which pins down
    // that lookup ignores case.
    for (const char *name : {"TRecordingChannel", "tproviderfunction", "TMemoForm"}) {
        SCOPED_TRACE(name);
        TChannelClassRef found;
        EXPECT_TRUE(FindChannelClass(name, found));
    }
}

TEST_F(ChannelClassesTest, SimpleChannelCreationRunsInitWithTheEightArgumentsInOrder)
{
    ClassRegistry::registerClass<chantest::TRecordingChannel>("TRecordingChannel");
    TChannelClassRef found;
    ASSERT_TRUE(FindChannelClass("TRecordingChannel", found));
    // The eight values all differ, and an empty variant sits in fifth place, so a swapped, dropped
    // or shifted argument breaks the comparison.
    auto channel = core::CreateSimpleChannel(
        found, 1, QStringLiteral("zwei"), 3.5, true, QVariant(), 6, QStringLiteral("sieben"), -8);
    ASSERT_NE(channel, nullptr);
    // The cast only borrows the pointer; the object still belongs to channel.
    auto *recording = qobject_cast<chantest::TRecordingChannel *>(channel.get());
    ASSERT_NE(recording, nullptr);
    const QList<QVariant> expected{
        1, QStringLiteral("zwei"), 3.5, true, QVariant(), 6, QStringLiteral("sieben"), -8};
    EXPECT_EQ(recording->received, expected);
}

TEST_F(ChannelClassesTest, SimpleFunctionIsCreatedThroughItsClassAndCalled)
{
    ClassRegistry::registerClass<chantest::TProviderFunction>("TProviderFunction");
    TChannelClassRef found;
    ASSERT_TRUE(FindChannelClass("TProviderFunction", found));
    auto function = core::CreateSimpleFunction(found);
    ASSERT_NE(function, nullptr);
    std::string result;
    function->Execute("/db/", "0", result, "", {"Filter=*.pdf", "MultiSelect=1"});
    EXPECT_EQ(result, "/db/:2");
    // The base's own operations do nothing.
    core::TFTarvoSimpleFunction base;
    // A non-empty start value is needed to tell "left alone" from "cleared".
    std::string untouched = "x";
    base.Execute("a", "b", untouched, "c", {});
    EXPECT_EQ(untouched, "x");
}

TEST_F(ChannelClassesTest, DoOutputCallsTheEventOnlyWhenAssigned)
{
    ClassRegistry::registerClass<chantest::TMemoForm>("TMemoForm");
    TChannelClassRef found;
    ASSERT_TRUE(FindChannelClass("TMemoForm", found));
    auto form = core::CreateChannelForm(found);
    ASSERT_NE(form, nullptr);
    // No Qt parent will delete the form, so its lifetime rests with the holder of the returned
    // pointer.
    EXPECT_EQ(form->parent(), nullptr);
    form->DoOutput("ohne Ereignis", 1, 2); // nothing assigned: nothing happens

    std::vector<std::string> seen;
    // The handler keeps seen by reference and may run only while that vector exists.
    form->OnOutput = [&](const std::string &text, std::int32_t a, std::int32_t b) {
        seen.push_back(text + "/" + std::to_string(a) + "/" + std::to_string(b));
    };
    form->DoOutput("Zeile", 7, -1);
    // Exactly one entry also shows that the output made before the assignment was dropped, not
    // kept for later delivery.
    EXPECT_EQ(seen, std::vector<std::string>{"Zeile/7/-1"});
}

} // namespace

#include "ChannelClassesTest.moc"
