/*
 * Registers small QObject classes under names, then looks them up, creates them and asks for their
 * ancestry. The registry is reached through static calls and so is shared by the tests, which is
 * why the fixture removes the names after each one. Lookups go by name without regard to case, and
 * descent is read from Qt's meta objects.
 */
#include "platform/ClassRegistry.h"

#include <gtest/gtest.h>

#include <QObject>

namespace regtest {

class TBase : public QObject
{
    Q_OBJECT
};

class TDerived final : public TBase
{
    Q_OBJECT
public:
    // Invokable, so that the test can call it by name on the created object without a cast.
    Q_INVOKABLE int answer() const { return 42; }
};

class TOther final : public QObject
{
    Q_OBJECT
};

} // namespace regtest

namespace {

using platform::ClassRegistry;

class ClassRegistryTest : public ::testing::Test
{
protected:
    // A name left behind would break the test that expects TDerived to be unknown at its start.
    void TearDown() override
    {
        ClassRegistry::unregisterClass("TDerived");
        ClassRegistry::unregisterClass("TOther");
    }
};

TEST_F(ClassRegistryTest, FindsRegisteredClassesWithoutRegardToCase)
{
    EXPECT_EQ(ClassRegistry::find("TDerived"), nullptr);
    EXPECT_EQ(ClassRegistry::create("TDerived"), nullptr);
    ClassRegistry::registerClass<regtest::TDerived>("TDerived");
    const auto entry = ClassRegistry::find("tderived");
    ASSERT_NE(entry, nullptr);
    // The entry keeps the spelling used at registration, not the one asked for.
    EXPECT_EQ(entry->name, "TDerived");
    auto object = ClassRegistry::create("TDERIVED");
    ASSERT_NE(object, nullptr);
    int result = 0;
    ASSERT_TRUE(QMetaObject::invokeMethod(object.get(), "answer", Q_RETURN_ARG(int, result)));
    EXPECT_EQ(result, 42);
    ClassRegistry::unregisterClass("TDerived");
    EXPECT_FALSE(ClassRegistry::isRegistered("TDerived"));
}

TEST_F(ClassRegistryTest, DescentByClassAndByName)
{
    ClassRegistry::registerClass<regtest::TDerived>("TDerived");
    ClassRegistry::registerClass<regtest::TOther>("TOther");
    const auto derived = ClassRegistry::find("TDerived");
    const auto other = ClassRegistry::find("TOther");
    ASSERT_TRUE(derived && other);
    EXPECT_TRUE(derived->descendsFrom(regtest::TBase::staticMetaObject));
    // TBase was never registered and lives in a namespace, yet its bare name is found among the
    // ancestors.
    EXPECT_TRUE(derived->descendsFrom("TBase"));
    EXPECT_TRUE(derived->descendsFrom("tbase"));
    EXPECT_TRUE(derived->descendsFrom("TDerived"));
    EXPECT_FALSE(other->descendsFrom(regtest::TBase::staticMetaObject));
    EXPECT_FALSE(other->descendsFrom("TBase"));
    EXPECT_TRUE(other->descendsFrom("QObject"));
}

TEST_F(ClassRegistryTest, RegisteringANameAgainReplacesTheClass)
{
    ClassRegistry::registerClass<regtest::TDerived>("TOther");
    // Differs from the first name only in case, so it takes over that entry.
    ClassRegistry::registerClass<regtest::TOther>("TOTHER");
    const auto entry = ClassRegistry::find("TOther");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->meta, &regtest::TOther::staticMetaObject);
    int count = 0;
    // Either spelling counts, so a second entry beside the first would give 2.
    for (const std::string &name : ClassRegistry::names())
        count += name == "TOTHER" || name == "TOther";
    EXPECT_EQ(count, 1);
}

} // namespace

#include "ClassRegistryTest.moc"
