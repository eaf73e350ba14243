// What bound controls rely on: notifications, disabled controls, drawing positions,
// field conversions.

#include "platform/tables/DataSet.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/MemTable.h"
#include "platform/text/FormatSettings.h"
#include "support/CaseNames.h"
#include "support/SuiteTable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::DataSetError;
using platform::DataSetEvent;
using platform::FieldKind;
using testsupport::SuiteTable;

namespace {

// Records what a bound grid would be told.
class EventLog final : public platform::DataSetObserver
{
public:
    // The set keeps this object's address, so the log must stay where it is while registered. What
    // the set did before the log was built is not recorded.
    explicit EventLog(platform::DataSet &ds)
        : m_ds(&ds)
    {
        ds.addObserver(this);
    }
    // Unregisters from a set that is still alive. After a Destroyed event m_ds is null and the set
    // is left alone, so a log may outlive the set it watched.
    ~EventLog() override
    {
        if (m_ds)
            m_ds->removeObserver(this);
    }
    // A copy would carry the same set pointer without having been registered itself, and its
    // destructor would then ask the set to remove an observer it was never given.
    EventLog(const EventLog &) = delete;
    EventLog &operator=(const EventLog &) = delete;
    // Turns an event into a short word so that a whole sequence can be compared as strings. The
    // number is used just for Scrolled and the field just for RecordChanged, where a null field
    // leaves the name empty.
    void dataSetEvent(DataSetEvent event, const platform::DataSetField *field, long info) override
    {
        std::string e;
        switch (event) {
        case DataSetEvent::ActiveChanged:
            e = "active";
            break;
        case DataSetEvent::DataChanged:
            e = "data";
            break;
        case DataSetEvent::Scrolled:
            e = "scroll " + std::to_string(info);
            break;
        case DataSetEvent::RecordChanged:
            e = "record " + (field ? field->fieldName() : "");
            break;
        case DataSetEvent::StateChanged:
            e = "state";
            break;
        case DataSetEvent::LayoutChanged:
            e = "layout";
            break;
        case DataSetEvent::Destroyed:
            e = "destroyed";
            m_ds = nullptr;
            break;
        }
        events.push_back(e);
    }
    std::vector<std::string> take()
    {
        auto out = std::move(events);
        // A moved-from vector is valid but its contents are unspecified; clearing it makes sure
        // the next take() holds new events alone.
        events.clear();
        return out;
    }
    std::vector<std::string> events;

private:
    platform::DataSet *m_ds;
};

// Rows are numbered from 1, so record number, ID and the digit in the name agree: rows(4) holds n1
// to n4. Tests that check a position rely on this.
std::unique_ptr<platform::MemTable> rows(int count)
{
    SuiteTable s("KM");
    s.integer("ID").text("Name", 20);
    for (int i = 1; i <= count; ++i)
        s.row({{"ID", i}, {"Name", "n" + std::to_string(i)}});
    return s.memTable();
}

TEST(DataSetTest, ControlsAreToldWhatChanged)
{
    auto t = rows(5);
    EventLog log(*t);
    t->moveBy(3);
    t->prior();
    // A relative move reports the distance it covered: from row 1 to row 4 is 3, and back to row 3
    // is -1.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"scroll 3", "scroll -1"}));
    t->edit();
    t->fieldByName("Name").setAsString("x");
    t->post();
    // The first state belongs to edit() and the second to post(), which leaves the edit state
    // before it tells that the data changed.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"state", "record Name", "state", "data"}));
    t->last();
    t->next(); // at the end: nothing moved, nothing told
    // The single event comes from last(), which is told as changed data and not as a scroll
    // distance.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"data"}));
    // The log still points to the set, so its destructor calls removeObserver a second time;
    // removing an observer that is already gone has to be harmless.
    t->removeObserver(&log);
    t->first();
    EXPECT_TRUE(log.take().empty());
}

// Disabling is counted: two calls need two enables. The thirty calls in the loop collapse into one
// data event, sent when the count returns to zero, and a pair with no change between sends
// nothing.
TEST(DataSetTest, DisabledControlsHearOnceWhenEnabledAgain)
{
    auto t = rows(3);
    EventLog log(*t);
    t->disableControls();
    t->disableControls();
    for (int i = 0; i < 10; ++i) {
        t->append();
        t->fieldByName("ID").setAsInteger(100 + i);
        t->post();
    }
    t->enableControls();
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(t->controlsDisabled());
    t->enableControls();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"data"}));
    // Nothing changed while disabled: nothing to tell.
    t->disableControls();
    t->enableControls();
    EXPECT_TRUE(log.events.empty());
}

TEST(DataSetTest, DisabledControlsScopeGivesTheControlsBackHoweverTheWorkEnds)
{
    using Scope = platform::DataSet::DisabledControls;
    // One way to leave the scope: where the cursor should end up, whether the work is cut short by
    // an exception, and the record number expected afterwards.
    struct Case
    {
        Scope::Position position;
        bool workThrows;
        int recNoAfter;
    };
    // The walk starts on record 2 and takes two steps, so staying gives 4 and going back gives 2.
    // The exception comes after both steps and therefore must not alter either number.
    const Case cases[] = {{Scope::StayWhereLeft, false, 4},
                          {Scope::StayWhereLeft, true, 4},
                          {Scope::BackToStart, false, 2},
                          {Scope::BackToStart, true, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "position " << c.position << ", throws " << c.workThrows);
        auto t = rows(5);
        t->setRecNo(2);
        // Registered after setRecNo, so that the positioning does not count as an event of the
        // walk.
        EventLog log(*t);
        bool thrown = false;
        try {
            // The scope lives inside the try block: its destructor has run before the handler is
            // entered, so the checks below see the set with its controls already given back.
            Scope scope(*t, c.position);
            EXPECT_TRUE(t->controlsDisabled());
            t->next();
            t->next();
            EXPECT_TRUE(log.events.empty());
            if (c.workThrows)
                throw DataSetError("kaputt");
        } catch (const DataSetError &) {
            thrown = true;
        }
        EXPECT_EQ(thrown, c.workThrows);
        EXPECT_FALSE(t->controlsDisabled());
        EXPECT_EQ(t->recNo(), c.recNoAfter);
        // The controls hear of the walk once, when they follow again.
        EXPECT_FALSE(log.take().empty());
    }
}

TEST(DataSetTest, DisabledControlsScopeNestsAndNeverThrowsFromItsEnd)
{
    auto t = rows(3);
    t->disableControls();
    {
        platform::DataSet::DisabledControls scope(*t);
        t->last();
    }
    EXPECT_TRUE(t->controlsDisabled()); // the outer disable still holds
    t->enableControls();

    // A control that fails to follow must not turn the end of the scope into a crash.
    class Failing final : public platform::DataSetObserver
    {
    public:
        void dataSetEvent(DataSetEvent, const platform::DataSetField *, long) override
        {
            throw DataSetError("Anzeige kaputt");
        }
    } failing;
    // Registered after the outer enable, so that the notifications at the end of the next scope
    // are the first it receives.
    t->addObserver(&failing);
    {
        // The cursor stands on record 3 from the earlier last(). The move to record 1 is undone
        // when the scope ends, and the observer's exception must stop neither that return nor the
        // enabling of the controls.
        platform::DataSet::DisabledControls scope(*t,
                                                  platform::DataSet::DisabledControls::BackToStart);
        t->first();
    }
    // The observer is destroyed before the set, being declared later. Left registered, it would be
    // called through a dangling pointer when the set announces its own end.
    t->removeObserver(&failing);
    EXPECT_FALSE(t->controlsDisabled());
    EXPECT_EQ(t->recNo(), 3);
}

TEST(DataSetTest, DisplayRecordPositionsSilentlyAndGoesBack)
{
    auto t = rows(4);
    t->setRecNo(2);
    EventLog log(*t);
    std::vector<std::string> drawn;
    // Runs one past the four rows on purpose: for row 5 the scope reports itself as not valid, and
    // "-" is noted instead of reading a field.
    for (int r = 1; r <= 5; ++r) {
        platform::DataSet::DisplayRecord show(*t, r);
        drawn.push_back(show.valid() ? t->fieldByName("Name").asString() : "-");
    }
    EXPECT_EQ(drawn, (std::vector<std::string>{"n1", "n2", "n3", "n4", "-"}));
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(t->recNo(), 2);
    // While the current row is edited, it draws with its edit buffer.
    t->edit();
    t->fieldByName("Name").setAsString("neu");
    {
        // Showing another row must not post or drop the pending edit, as an ordinary move would
        // post it. Row 3 reads its stored value, and the buffer of row 2 is back once the scope
        // ends.
        platform::DataSet::DisplayRecord show(*t, 3);
        EXPECT_EQ(t->fieldByName("Name").asString(), "n3");
    }
    {
        platform::DataSet::DisplayRecord show(*t, 2);
        EXPECT_EQ(t->fieldByName("Name").asString(), "neu");
    }
    EXPECT_EQ(t->fieldByName("Name").asString(), "neu");
    t->post();
    EXPECT_EQ(t->fieldByName("Name").asString(), "neu");
    EXPECT_EQ(t->recNo(), 2);
}

TEST(DataSetTest, EditOnAnEmptySetAppendsAndMasterDetailWorksInMemory)
{
    auto master = rows(2);
    auto detail = SuiteTable("D")
                      .integer("ORG")
                      .text("T", 5)
                      .row({{"ORG", 2}, {"T", "b"}})
                      .row({{"ORG", 1}, {"T", "a"}})
                      .memTable();
    // The detail shows the rows whose ORG equals the master's current ID. The row for ID 2 was
    // added first, so seeing "a" with a count of 1 proves the link filters and does not merely
    // show the first row.
    detail->setMasterLink(master.get(), "ID", "ORG");
    EXPECT_EQ(detail->fieldByName("T").asString(), "a");
    EXPECT_EQ(detail->recordCount(), 1);
    master->next();
    EXPECT_EQ(detail->fieldByName("T").asString(), "b");
    master.reset(); // a master that goes away leaves the detail unlinked
    EXPECT_EQ(detail->master(), nullptr);

    // With no row to edit, edit() starts a new one, which shows in the state being Insert.
    platform::MemTable empty({{"A", FieldKind::Integer, 0}});
    empty.open();
    empty.edit();
    EXPECT_EQ(empty.state(), platform::DataSetState::Insert);
}

// A text assigned to a field of the given kind and the text expected back after the post. The name
// becomes part of the test's name through namedBy.
struct ConversionCase
{
    const char *name;
    FieldKind kind;
    const char *text;
    const char *shown;
};

class FieldConversionTest : public ::testing::TestWithParam<ConversionCase>
{
};

// The value is read after post(), so it has passed through the stored record and not just the edit
// buffer. The size of 10 is handed to every kind; the string case has to fit into it.
TEST_P(FieldConversionTest, TextRoundTrip)
{
    platform::MemTable t({{"F", GetParam().kind, 10}});
    t.open();
    t.append();
    t.fieldByName("F").setAsString(GetParam().text);
    t.post();
    EXPECT_EQ(t.fieldByName("F").asString(), GetParam().shown);
}

// Texts follow the German format: decimal comma and day before month. Output is normalised, so
// "12,5" as currency gains a second decimal and "1.2.2026" gets leading zeros, while a time of
// midnight is left out. An empty text stays empty instead of turning into 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds,
    FieldConversionTest,
    ::testing::Values(ConversionCase{"NegativeInteger", FieldKind::Integer, "-42", "-42"},
                      ConversionCase{"EmptyInteger", FieldKind::Integer, "", ""},
                      ConversionCase{"FloatWithBlanks", FieldKind::Float, " 1234,5 ", "1234,5"},
                      ConversionCase{"FloatFraction", FieldKind::Float, "0,1", "0,1"},
                      ConversionCase{"CurrencyTwoDecimals", FieldKind::Currency, "12,5", "12,50"},
                      ConversionCase{"BooleanWord", FieldKind::Boolean, "true", "True"},
                      ConversionCase{"BooleanZero", FieldKind::Boolean, "0", "False"},
                      ConversionCase{"ShortDate", FieldKind::Date, "1.2.2026", "01.02.2026"},
                      ConversionCase{"DateTimeWithoutSeconds",
                                     FieldKind::DateTime,
                                     "01.02.2026 13:45",
                                     "01.02.2026 13:45:00"},
                      ConversionCase{
                          "DateTimeAtMidnight", FieldKind::DateTime, "01.02.2026", "01.02.2026"},
                      ConversionCase{"StringKeepsZeros", FieldKind::String, "0042", "0042"}),
    testsupport::namedBy(&ConversionCase::name));

// Everything happens in one appended record that is never posted, so a rejected assignment has to
// leave the edit buffer as it was: the 7 survives both failed texts.
TEST(DataSetTest, ConversionErrorsRaiseAndKeepTheValue)
{
    platform::MemTable t({{"I", FieldKind::Integer, 0},
                          {"F", FieldKind::Float, 0},
                          {"D", FieldKind::DateTime, 0},
                          {"S", FieldKind::String, 10}});
    t.open();
    t.append();
    t.fieldByName("I").setAsInteger(7);
    EXPECT_THROW(t.fieldByName("I").setAsString("sieben"), DataSetError);
    EXPECT_THROW(t.fieldByName("I").setAsString("1,5"), DataSetError);
    EXPECT_THROW(t.fieldByName("F").setAsString("x"), DataSetError);
    EXPECT_THROW(t.fieldByName("D").setAsString("32.01.2026"), DataSetError);
    EXPECT_EQ(t.fieldByName("I").asInteger(), 7);
    t.fieldByName("S").setAsString("abc");
    EXPECT_THROW(t.fieldByName("S").asInteger(), DataSetError);
    t.fieldByName("S").setAsInteger(12);
    EXPECT_EQ(t.fieldByName("S").asString(), "12");
    t.fieldByName("F").setAsInteger(3);
    EXPECT_EQ(t.fieldByName("F").asString(), "3");
    // A float given as a number is rounded, 2.6 to 3, whereas the text "1,5" was refused above for
    // the same field.
    t.fieldByName("I").setAsFloat(2.6);
    EXPECT_EQ(t.fieldByName("I").asInteger(), 3);
}

} // namespace

TEST(DataSetTest, ObserversHearTheSetGoEvenWithControlsDisabled)
{
    auto t = rows(2);
    // Held by pointer so that the log can be destroyed after the set, the reverse of the usual
    // order in these tests.
    auto log = std::make_unique<EventLog>(*t);
    t->disableControls();
    t.reset();
    EXPECT_EQ(log->take(), (std::vector<std::string>{"destroyed"}));
    log.reset(); // must not touch the freed set
}

// Moving a field changes the order controls show the fields in, never where a record keeps a
// value: reads, posts and a reopen of either table see the same values under the same names.
TEST(DataSetTest, AMovedFieldKeepsItsValuesInBothTables)
{
    // Declared first and so destroyed last, after the table and the connection that use files in
    // it.
    testsupport::TempDir dir;
    SuiteTable s("Kunden");
    s.integer("ID").text("Firma", 20).text("Ort", 20).integer("PLZ");
    s.row({{"ID", 1}, {"Firma", "Hansen"}, {"Ort", "Kiel"}, {"PLZ", 24103}});
    s.create(dir.path());
    platform::DbConnection conn(dir.path());
    conn.connect();
    platform::DbTable sqlite(&conn, "Kunden.ADT");
    sqlite.open();
    auto mem = s.memTable();

    // Joins the names by display position, the order moveField changes, and not by the stored
    // index that field() takes.
    auto order = [](const platform::DataSet &t) {
        std::string out;
        for (int i = 0; i < t.fieldCount(); ++i)
            out += (i ? "," : "") + t.fieldAtPosition(i).fieldName();
        return out;
    };
    for (platform::DataSet *t :
         {static_cast<platform::DataSet *>(&sqlite), static_cast<platform::DataSet *>(mem.get())}) {
        SCOPED_TRACE(t == mem.get() ? "in memory" : "sqlite");
        EventLog log(*t);
        t->moveField(t->fieldByName("Ort"), 0);
        EXPECT_EQ(order(*t), "Ort,ID,Firma,PLZ");
        EXPECT_EQ(log.take(), (std::vector<std::string>{"layout"}));
        // Four fields have positions 0 to 3, so 99 ends up as 3. That makes the following move to
        // 3 one that changes nothing, and the two calls together give a single layout event.
        t->moveField(t->fieldByName("ID"), 99); // clamped to the end
        EXPECT_EQ(order(*t), "Ort,Firma,PLZ,ID");
        t->moveField(t->fieldByName("ID"), 3); // already there: nobody is told
        EXPECT_EQ(log.take(), (std::vector<std::string>{"layout"}));
        EXPECT_EQ(t->fieldPosition(t->fieldByName("PLZ")), 2);
        EXPECT_EQ(t->field(2).fieldName(), "Ort"); // the stored position stays

        t->first();
        EXPECT_EQ(t->fieldAtPosition(0).asString(), "Kiel");
        EXPECT_EQ(t->fieldAtPosition(3).asString(), "1");
        t->edit();
        // Position 1 now shows Firma, though ID was there after the first move and Firma is also
        // stored at index 1. Reading by name after the reopen shows which stored value was
        // written.
        t->fieldAtPosition(1).setAsString("Jensen");
        t->fieldByName("PLZ").setAsInteger(24105);
        t->post();
        t->close();
        t->open();
        EXPECT_EQ(order(*t), "Ort,Firma,PLZ,ID") << "the same fields again keep their order";
        EXPECT_EQ(t->fieldByName("Firma").asString(), "Jensen");
        EXPECT_EQ(t->fieldByName("Ort").asString(), "Kiel");
        EXPECT_EQ(t->fieldByName("PLZ").asInteger(), 24105);
        EXPECT_EQ(t->fieldByName("ID").asInteger(), 1);
    }
    // A field belongs to its own set: one of the same name from the other table is refused, not
    // looked up by name.
    EXPECT_THROW(mem->moveField(sqlite.fieldByName("Ort"), 0), DataSetError);
    EXPECT_THROW(static_cast<void>(mem->fieldAtPosition(4)), std::out_of_range);
}
