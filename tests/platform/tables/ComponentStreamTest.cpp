/*
 * Exercises reading, writing and scanning of binary component streams that begin with TPF0. Many
 * fixtures are raw bytes assembled from numbers and texts, which pins the format down
 * independently of the writer; others are Component trees that are written first. Reading yields a
 * tree whose values keep their stored kind, and that is what lets a write return the same bytes.
 * Scanning passes the root's properties to a sink instead, and a helper compares the sink's log
 * with the tree read from the same stream. Cut, altered, random and deeply nested data may raise
 * ComponentStreamError and no other exception.
 */
#include "platform/tables/ComponentStream.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <random>

using platform::Component;
using platform::ComponentItem;
using platform::ComponentProperty;
using platform::ComponentStream;
using platform::ComponentStreamError;
using platform::ComponentValue;
using VT = platform::ComponentValueType;

namespace {

// Fixture bytes spelled out piece by piece: a number is one byte, a text its characters.
struct Piece
{
    std::string bytes;
    // A plain 0 in a list picks this constructor, because int matches exactly while a null pointer
    // would need a conversion. Terminators and empty names can therefore be written as 0. Values
    // above 127, such as 0xF5, become the single byte with that bit pattern.
    Piece(int b)
        : bytes(1, static_cast<char>(b))
    {}
    // Copies up to the first NUL and adds no length, so a text in a stream needs its length as the
    // number before it, as in 2, "ID". Zero bytes have to be given as numbers.
    Piece(const char *text)
        : bytes(text)
    {}
};

std::string bytes(std::initializer_list<Piece> pieces)
{
    std::string out;
    for (const Piece &p : pieces)
        out += p.bytes;
    return out;
}

// A column layout as the grid keeps it: identifiers, a set, a string list, negative and
// 16-bit integers, a Boolean, and a second item led by its order index.
const std::string kColumns = bytes({"TPF0",
                                    16,
                                    "TColumnsWrapper_",
                                    0,
                                    7,
                                    "Columns",
                                    0x0E,
                                    0x01,
                                    9,
                                    "FieldName",
                                    0x06,
                                    2,
                                    "ID",
                                    13,
                                    "Title.Caption",
                                    0x06,
                                    2,
                                    "Nr",
                                    11,
                                    "Title.Color",
                                    0x07,
                                    8,
                                    "clWindow",
                                    18,
                                    "Title.Font.Charset",
                                    0x07,
                                    15,
                                    "DEFAULT_CHARSET",
                                    17,
                                    "Title.Font.Height",
                                    0x02,
                                    0xF5,
                                    16,
                                    "Title.Font.Style",
                                    0x0B,
                                    6,
                                    "fsBold",
                                    8,
                                    "fsItalic",
                                    0,
                                    5,
                                    "Width",
                                    0x03,
                                    0x2C,
                                    0x01,
                                    9,
                                    "Alignment",
                                    0x07,
                                    14,
                                    "taRightJustify",
                                    16,
                                    "PickList.Strings",
                                    0x01,
                                    0x06,
                                    1,
                                    "a",
                                    0x06,
                                    1,
                                    "b",
                                    0,
                                    0,
                                    0x02,
                                    0x01,
                                    0x01,
                                    7,
                                    "Visible",
                                    0x08,
                                    0,
                                    0,
                                    0,
                                    0});

} // namespace

// The fixture's nesting shows in its zeros. After the list's "b", one 0 ends the list and the next
// ends the first item's properties. The four zeros after the Boolean's 0x08 end the second item,
// the collection, the root's properties and the root's children, in that order.
TEST(ComponentStream, ReadsEveryKindOfAColumnLayout)
{
    const Component c = ComponentStream::read(kColumns);
    EXPECT_EQ(c.className, "TColumnsWrapper_");
    EXPECT_EQ(c.name, "");
    // The size checks are ASSERTs because the lines after them index into the vectors; an EXPECT
    // would carry on and read out of range.
    ASSERT_EQ(c.properties.size(), 1u);
    const ComponentProperty *cols = c.find("columns"); // names match without regard to case
    ASSERT_NE(cols, nullptr);
    ASSERT_EQ(cols->value.type(), VT::Collection);
    const auto &items = cols->value.items();
    ASSERT_EQ(items.size(), 2u);

    const auto &p = items[0].properties;
    ASSERT_EQ(p.size(), 9u);
    EXPECT_EQ(p[0].value.toText(), "ID");
    EXPECT_EQ(p[2].value.toIdentifier(), "clWindow");
    EXPECT_FALSE(p[2].value.toText()); // an identifier is no text
    // Stored as the single byte 0xF5, which is 245 unsigned and 245 - 256 = -11 when
    // sign-extended.
    EXPECT_EQ(p[4].value.toInteger(), -11);
    EXPECT_EQ(p[5].value.setElements(), (std::vector<std::string>{"fsBold", "fsItalic"}));
    EXPECT_EQ(p[6].value.type(), VT::Int16);
    // The bytes 0x2C 0x01 are little-endian: 0x2C + 1 * 256 = 44 + 256 = 300.
    EXPECT_EQ(p[6].value.toInteger(), 300);
    ASSERT_EQ(p[8].value.listValues().size(), 2u);
    EXPECT_EQ(p[8].value.listValues()[1].toText(), "b");

    // The order index is optional. The first item starts directly with 0x01, while the second has
    // the integer 0x02 0x01 in front of its 0x01 and so carries order 1.
    EXPECT_FALSE(items[0].order);
    EXPECT_EQ(items[1].order, 1);
    EXPECT_EQ(items[1].properties[0].value.toBoolean(), false);
}

TEST(ComponentStream, WritesTheSameBytesItRead)
{
    // Holds only while the fixture uses the encodings the writer would choose or keep, so an
    // integer or text added to it should be in its smallest form unless the tree preserves the
    // wider one.
    EXPECT_EQ(ComponentStream::write(ComponentStream::read(kColumns)), kColumns);
}

// Values sit on both sides of the width limits: 127 still takes one byte, 128 needs two, and
// -32769 is one below the 16-bit range and needs four. The expected bytes are little-endian, so
// 271 = 0x010F is stored as 0F 01.
TEST(ComponentStream, WriterPicksTheSmallestIntegerAndTextKinds)
{
    struct Case
    {
        std::int64_t value;
        // Type byte and value bytes together, without the property name or the closing zeros.
        std::string encoded;
    };
    const Case cases[] = {
        {0, bytes({0x02, 0})},
        {-128, bytes({0x02, 0x80})},
        {127, bytes({0x02, 0x7F})},
        {128, bytes({0x03, 0x80, 0})},
        {271, bytes({0x03, 0x0F, 0x01})},
        {-32769, bytes({0x04, 0xFF, 0x7F, 0xFF, 0xFF})},
        {0x12345678, bytes({0x04, 0x78, 0x56, 0x34, 0x12})},
        {0x100000000LL, bytes({0x13, 0, 0, 0, 0, 1, 0, 0, 0})},
    };
    for (const Case &c : cases) {
        Component comp;
        comp.className = "T";
        comp.properties.push_back({"V", ComponentValue::integer(c.value)});
        // The two trailing zeros end the property list and the child list. They are built with a
        // count because a literal "\0\0" would convert to an empty string.
        const std::string expected
            = bytes({"TPF0", 1, "T", 0, 1, "V"}) + c.encoded + std::string(2, '\0');
        EXPECT_EQ(ComponentStream::write(comp), expected) << c.value;
        EXPECT_EQ(ComponentStream::read(expected).properties[0].value.toInteger(), c.value);
    }

    // 255 is the largest length one byte can hold. With 256 characters the kind changes to the one
    // with a four-byte length, seen below as 00 01 00 00.
    const std::string t255(255, 'x');
    const std::string t256(256, 'y');
    EXPECT_EQ(ComponentValue::text(t255).type(), VT::String);
    EXPECT_EQ(ComponentValue::text(t256).type(), VT::LString);
    Component comp;
    comp.className = "T";
    comp.properties.push_back({"S", ComponentValue::text(t256)});
    EXPECT_EQ(ComponentStream::write(comp),
              bytes({"TPF0", 1, "T", 0, 1, "S", 0x0C, 0x00, 0x01, 0, 0}) + t256
                  + std::string(2, '\0'));
}

TEST(ComponentStream, FloatingPointWideTextsAndBinary)
{
    // E is an 80-bit float: exponent 0x3FFF stands for 2^0 and the mantissa byte 0xC0 for binary
    // 1.1, giving 1.5. D is a 64-bit double. C is an integer scaled by 10000, so 0x2710 = 10000
    // reads as 1.0. The length of W counts 16-bit units, two units in four bytes, whereas the
    // length of U counts UTF-8 bytes, two bytes for one character.
    const std::string stream
        = bytes({"TPF0", 1,    "T",  0,    1,    "E", 0x05, 0,    0, 0, 0,   0,    0,    0,    0xC0,
                 0xFF,   0x3F, 1,    "D",  0x15, 0,   0,    0,    0, 0, 0,   0x04, 0xC0, 1,    "C",
                 0x10,   0x10, 0x27, 0,    0,    0,   0,    0,    0, 1, "W", 0x12, 2,    0,    0,
                 0,      0xC4, 0x00, 0xAC, 0x20, 1,   "U",  0x14, 2, 0, 0,   0,    0xC3, 0xA4, 1,
                 "B",    0x0A, 3,    0,    0,    0,   1,    2,    3, 1, "N", 0x0D, 0,    0});
    const Component c = ComponentStream::read(stream);
    EXPECT_EQ(c.find("E")->value.toReal(), 1.5);
    EXPECT_EQ(c.find("D")->value.toReal(), -2.5);
    EXPECT_EQ(c.find("C")->value.toReal(), 1.0);
    EXPECT_EQ(c.find("W")->value.toText(), "\xC4\x80"); // Ä and the euro sign in cp1252
    EXPECT_EQ(c.find("U")->value.toText(), "\xE4");
    EXPECT_EQ(c.find("B")->value.payload(), std::string("\x01\x02\x03"));
    EXPECT_EQ(c.find("N")->value.type(), VT::Nil);
    // The wide and UTF-8 texts must go out in their original kinds, although toText gives both in
    // a single-byte code page.
    EXPECT_EQ(ComponentStream::write(c), stream);

    EXPECT_EQ(ComponentValue::real(1.5).payload(), bytes({0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F}));
    // An 80-bit float has a wider mantissa and exponent range than a double, so exact equality is
    // a fair demand. -7e-310 is subnormal as a double but normal in the wider format, so the
    // conversion has to shift its mantissa both ways; 0.0 has no leading bit to normalise at all.
    for (double v : {0.0, -0.1, 3.14159, 1e300, -7e-310})
        EXPECT_EQ(ComponentValue::real(v).toReal(), v) << v;
}

TEST(ComponentStream, ChildComponentsAndFilerFlags)
{
    // In 0xF2 the high half marks the prefix and the low half holds the flags, here 2. The child's
    // position follows as an ordinary typed integer, 0x02 0x03, ahead of the class name. The last
    // three zeros end the child's properties, the child's own children and the root's children.
    const std::string stream = bytes({"TPF0", 5,    "TForm", 2, "F1",     4, "Left", 0x02, 10, 0,
                                      0xF2,   0x02, 3,       6, "TLabel", 2, "L1",   0,    0,  0});
    const Component c = ComponentStream::read(stream);
    ASSERT_EQ(c.children.size(), 1u);
    EXPECT_EQ(c.children[0].className, "TLabel");
    EXPECT_EQ(c.children[0].filerFlags, 2);
    EXPECT_EQ(c.children[0].childPosition, 3);
    EXPECT_EQ(ComponentStream::write(c), stream);
}

// A first byte of F0..FF is the flags prefix and a 0 where a child belongs ends the children,
// so these class names need the writer's care to read back as they were written.
TEST(ComponentStream, ClassNamesThatLookLikeMarkersRoundTrip)
{
    struct Case
    {
        const char *what;
        std::size_t rootLength;
        std::size_t childLength;
        std::uint8_t childFlags;
    };
    const Case cases[] = {
        {"a child without a class name", 5, 0, 0},
        {"a child without a class name, with flags", 5, 0, 1},
        {"a root without a class name", 0, 6, 0},
        {"239 characters", 239, 239, 0},
        {"240 characters", 240, 240, 0},
        {"255 characters", 255, 255, 0},
        {"255 characters with flags", 255, 255, 1},
    };
    // The length byte is what collides with the markers: 239 is 0xEF and still plain, 240 is 0xF0
    // and 255 is 0xFF, both within the prefix range, and 0 equals the end of the children.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Component root;
        root.className = std::string(c.rootLength, 'R');
        root.name = "Wurzel";
        root.properties.push_back({"Tag", ComponentValue::integer(7)});
        Component child;
        child.className = std::string(c.childLength, 'K');
        child.name = "Kind";
        child.filerFlags = c.childFlags;
        child.properties.push_back({"Caption", ComponentValue::text("x")});
        // Stands behind the critical child so that a child taken for the end marker would lose
        // this one too and show up in the comparison.
        Component sibling;
        sibling.className = "TLabel";
        root.children = {child, sibling};

        // From here on the local name hides the bytes() helper, which cannot be called in the rest
        // of this loop body.
        const std::string bytes = ComponentStream::write(root);
        const Component back = ComponentStream::read(bytes);
        EXPECT_EQ(back, root);
        EXPECT_EQ(ComponentStream::write(back), bytes);
    }
}

TEST(ComponentStream, WriterRejectsWhatTheFormatCannotHold)
{
    Component c;
    // A class name has a one-byte length, so 256 characters are one too many.
    c.className = std::string(256, 'T');
    EXPECT_THROW(ComponentStream::write(c), ComponentStreamError);
    // Restores a valid class name, so that the next exception can only come from the property.
    c.className = "T";
    // An empty property name would be written as length 0, the same byte that ends a property
    // list.
    c.properties.push_back({"", ComponentValue::integer(1)});
    EXPECT_THROW(ComponentStream::write(c), ComponentStreamError);
    // Asking for a kind too narrow for the value fails when the value is made, before a stream is
    // involved.
    EXPECT_THROW(ComponentValue::integer(300, VT::Int8), ComponentStreamError);
}

TEST(ComponentStream, EveryTruncationRaises)
{
    // Even the longest prefix, lacking just the final 0, must be refused: that byte ends the
    // root's children, and the reader may not take the end of the data for it.
    for (std::size_t n = 0; n < kColumns.size(); ++n)
        EXPECT_THROW(ComponentStream::read(kColumns.substr(0, n)), ComponentStreamError) << n;
}

TEST(ComponentStream, HostileInputOnlyRaisesTheStreamError)
{
    // Every byte of a valid stream replaced by every value: parsed or rejected, never more.
    for (std::size_t i = 4; i < kColumns.size(); ++i) {
        // Starting at index 4 leaves the signature intact; otherwise the reader could stop there
        // and the altered byte would test nothing further in.
        for (int b = 0; b < 256; ++b) {
            std::string s = kColumns;
            s[i] = static_cast<char>(b);
            try {
                ComponentStream::read(s);
            } catch (const ComponentStreamError &) {
            }
        }
    }
    // A fixed seed, and the remainder operator instead of a library distribution, give the same
    // streams on each platform, so a failure can be repeated.
    std::mt19937 rng(1234);
    for (int round = 0; round < 20000; ++round) {
        std::string s = "TPF0";
        const int len = static_cast<int>(rng() % 64);
        for (int i = 0; i < len; ++i)
            s.push_back(static_cast<char>(rng() % 24)); // mostly type bytes and short lengths
        try {
            ComponentStream::read(s);
        } catch (const ComponentStreamError &) {
        }
    }
    // There is no value to compare. The test fails when another exception leaves the loops or the
    // process dies.
    SUCCEED();
}

TEST(ComponentStream, LengthsBeyondTheDataAndDeepNestingAreRejected)
{
    // The length reads as 4294967295 with three bytes left, so it has to be checked against the
    // remaining data before memory is reserved for it.
    EXPECT_THROW(ComponentStream::read(
                     bytes({"TPF0", 1, "T", 0, 1, "S", 0x0C, 0xFF, 0xFF, 0xFF, 0xFF, "abc"})),
                 ComponentStreamError);
    // 0x7FFFFFFF units of two bytes make 4294967294 bytes, more than a signed 32-bit size can
    // hold; the bounds check must survive that doubling.
    EXPECT_THROW(ComponentStream::read(
                     bytes({"TPF0", 1, "T", 0, 1, "W", 0x12, 0xFF, 0xFF, 0xFF, 0x7F, "ab"})),
                 ComponentStreamError);
    // Each 0x01 opens a list inside the previous one. The data also ends too early, but a reader
    // that recursed without a depth limit could exhaust the stack before noticing.
    std::string deep = bytes({"TPF0", 1, "T", 0, 1, "L"}) + std::string(100000, '\x01');
    EXPECT_THROW(ComponentStream::read(deep), ComponentStreamError);
    std::string deepChildren = "TPF0" + std::string(1, 1) + "T" + std::string(1, 0);
    // Each round closes the current component's properties and opens a child within it, so the
    // components nest 100000 deep instead of lying side by side.
    for (int i = 0; i < 100000; ++i)
        deepChildren += bytes({0, 1, "T", 0}); // no properties, then a child
    EXPECT_THROW(ComponentStream::read(deepChildren), ComponentStreamError);
    EXPECT_THROW(ComponentStream::read("TPF"), ComponentStreamError);
    EXPECT_THROW(ComponentStream::read("XPF0\x01T\x00\x00\x00"), ComponentStreamError);
    // An unknown type byte, and a list end where a value belongs.
    EXPECT_THROW(ComponentStream::read(bytes({"TPF0", 1, "T", 0, 1, "X", 0x40, 0, 0})),
                 ComponentStreamError);
    EXPECT_THROW(ComponentStream::read(bytes({"TPF0", 1, "T", 0, 1, "X"}) + std::string(3, '\0')),
                 ComponentStreamError);
}

namespace {

// What a scan reports, written out: each property with its kind, each item's properties with
// kind, integer and payload.
class RecordingSink final : public platform::ComponentScanSink
{
public:
    std::string log;

    void property(std::string_view name, VT type) override
    {
        log += "P " + std::string(name) + " " + std::to_string(static_cast<int>(type)) + "\n";
    }
    void itemStart() override { log += "I\n"; }
    void itemProperty(std::string_view name, const platform::ComponentScanValue &v) override
    {
        // The payload is a view, so its characters are copied into the log during the call and the
        // sink does not depend on how long the view stays valid.
        log += "  " + std::string(name) + " " + std::to_string(static_cast<int>(v.type)) + " "
               + std::to_string(v.integer) + " [" + std::string(v.payload) + "]\n";
    }
};

// The same from the built component.
std::string expectedLog(const Component &c)
{
    std::string log;
    // Walks the root's properties only. Children and item orders leave no trace here, so a scan
    // that reported a child's properties would fail the comparison.
    for (const ComponentProperty &p : c.properties) {
        log += "P " + p.name + " " + std::to_string(static_cast<int>(p.value.type())) + "\n";
        // Only a collection's contents are logged; for another kind at this level the name and
        // kind are all the sink receives.
        if (p.value.type() != VT::Collection)
            continue;
        for (const ComponentItem &item : p.value.items()) {
            log += "I\n";
            for (const ComponentProperty &q : item.properties) {
                const ComponentValue &v = q.value;
                // Mirrors what a scan hands over: the integer is 0 for kinds that are not
                // integers, and sets and lists have an empty payload even though the built value
                // holds elements.
                log += "  " + q.name + " " + std::to_string(static_cast<int>(v.type())) + " "
                       + std::to_string(v.isInteger() ? v.integerValue() : 0) + " ["
                       + (v.type() == VT::Set || v.type() == VT::List ? "" : v.payload()) + "]\n";
            }
        }
    }
    return log;
}

// Whether read() takes the stream, and what the scan then reports must match.
void expectScanLikeRead(const std::string &stream)
{
    // Stays empty when read() throws, which makes has_value() the record of whether the stream was
    // accepted.
    std::optional<Component> built;
    try {
        built = ComponentStream::read(stream);
    } catch (const ComponentStreamError &) {
    }
    RecordingSink sink;
    bool scanned = true;
    try {
        ComponentStream::scan(stream, sink);
    } catch (const ComponentStreamError &) {
        scanned = false;
    }
    // A failed ASSERT leaves only this helper, so the callers' loops go on to the next stream. The
    // printed form escapes the bytes that are not printable.
    ASSERT_EQ(scanned, built.has_value()) << testing::PrintToString(stream);
    // For a refused stream the log is not compared, since the scan may have reported properties
    // before it reached the damage.
    if (built) {
        EXPECT_EQ(sink.log, expectedLog(*built)) << testing::PrintToString(stream);
    }
}

} // namespace

// Readers that take a few values from streams read again and again scan them; a stream they
// take must be one the reader takes, and the other way round.
TEST(ComponentStream, ScanTakesAndRefusesWhatReadDoes)
{
    Component wrapper;
    wrapper.className = "TWrapper";
    // Together the items cover a short and a long text, 16-bit and 64-bit integers (1LL << 40
    // exceeds 32 bits), a set, a list and an explicit order.
    std::vector<ComponentItem> items(3);
    items[0].properties
        = {{"Text", ComponentValue::text("kurz")}, {"Code", ComponentValue::integer(-300)}};
    items[1].order = 5;
    items[1].properties = {{"Text", ComponentValue::text(std::string(300, 'l'))},
                           {"Flags", ComponentValue::set({"a", "b"})},
                           {"Code", ComponentValue::integer(1LL << 40)}};
    items[2].properties = {{"Inner", ComponentValue::list({ComponentValue::integer(1)})}};
    wrapper.properties
        = {{"Items", ComponentValue::collection(items)}, {"Name", ComponentValue::text("W")}};
    Component child;
    child.className = "TKind";
    child.filerFlags = 2;
    child.childPosition = 1;
    // Gives the child a collection of its own, which the scan has to check but must not report.
    child.properties = {{"Sub", ComponentValue::collection({items[0]})}};
    wrapper.children = {child};
    const std::string written = ComponentStream::write(wrapper);

    // Every type byte, and the flags prefix.
    std::vector<int> kMutations;
    for (int b = 0; b <= 0x16; ++b)
        kMutations.push_back(b);
    for (int b : {0x40, 0xF2, 0xFF})
        kMutations.push_back(b);
    // Crafted: an item led by a 64-bit order (read refuses it), a child position that is no
    // integer, a set, a list and a collection nested in an item.
    const std::vector<std::string> crafted = {
        bytes({"TPF0", 1, "T", 0, 1, "C", 0x0E, 0x13, 1, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0}),
        bytes({"TPF0", 1, "T", 0, 1, "C", 0x0E, 0x04, 1, 0, 0, 0, 0x01, 0, 0, 0, 0}),
        bytes({"TPF0", 1, "T", 0, 0, 0xF2, 0x06, 1, "x", 1, "K", 0, 0, 0, 0}),
        bytes({"TPF0", 1,    "T",  0, 1, "C", 0x0E, 0x01, 1,    "S", 0x0B, 1, "a", 0, 1,
               "L",    0x01, 0x02, 5, 0, 1,   "N",  0x0E, 0x01, 0,   0,    0, 0,   0, 0}),
    };
    for (const std::string &stream : crafted)
        expectScanLikeRead(stream);
    for (const std::string &stream : {kColumns, written}) {
        // The bound includes the full size, so the undamaged stream is compared as well as its
        // prefixes.
        for (std::size_t n = 0; n <= stream.size(); ++n)
            expectScanLikeRead(stream.substr(0, n));
        for (std::size_t i = 4; i < stream.size(); ++i) {
            for (int b : kMutations) {
                std::string s = stream;
                s[i] = static_cast<char>(b);
                expectScanLikeRead(s);
            }
        }
    }
    std::mt19937 rng(99);
    for (int round = 0; round < 5000; ++round) {
        std::string s = "TPF0";
        const int len = static_cast<int>(rng() % 48);
        for (int i = 0; i < len; ++i)
            s.push_back(static_cast<char>(rng() % 24));
        expectScanLikeRead(s);
    }
    std::string deep = bytes({"TPF0", 1, "T", 0, 1, "L"}) + std::string(100000, '\x01');
    expectScanLikeRead(deep);
}

// A collection limit keeps the first items, counts the others and keeps nothing of them, yet
// refuses a damaged item behind the limit as a plain read does.
TEST(ComponentStream, CollectionLimitKeepsTheFirstItemsAndChecksTheRest)
{
    std::vector<ComponentItem> items;
    for (int i = 0; i < 5; ++i)
        items.push_back(ComponentItem{std::nullopt, {{"Width", ComponentValue::integer(10 * i)}}});
    Component c;
    c.className = "TColumnsWrapper_";
    c.properties = {{"Columns", ComponentValue::collection(items)}};
    const std::string bytes = ComponentStream::write(c);

    // Starts at a value no result here can have, so the check for 3 shows that read() really sets
    // it.
    std::size_t dropped = 99;
    const Component limited = ComponentStream::read(bytes, 2, dropped);
    EXPECT_EQ(dropped, 3u);
    ASSERT_EQ(limited.properties.size(), 1u);
    const auto &kept = limited.properties[0].value.items();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].properties[0].value.integerValue(), 10);
    // A limit equal to the item count drops nothing, and the count must be set back to 0 instead
    // of keeping the earlier 3.
    EXPECT_EQ(ComponentStream::read(bytes, 5, dropped).properties[0].value.items().size(), 5u);
    EXPECT_EQ(dropped, 0u);

    // Cut inside the last item, behind the limit: still refused.
    std::string damaged = bytes;
    // The last four bytes are the zeros ending the fifth item, the collection, the root's
    // properties and its children. Without them the data stops right after the fifth item's value
    // 40, three items behind the limit of 2.
    damaged.resize(damaged.size() - 4);
    EXPECT_THROW(ComponentStream::read(damaged, 2, dropped), ComponentStreamError);
}
