/*
 * Runs the record readers on damaged input and checks that they return and leave their object
 * usable. Each test hands a well-formed sample to feed, which derives variants from it and calls
 * the reader lambda with them. The lambdas capture one object by reference, so it is loaded again
 * and again and leftovers of one input would meet the next. Where no expectation follows a load,
 * the test still fails if an exception escapes the reader.
 */
#include "records/AccountStack.h"
#include "records/AddInfoLines.h"
#include "records/AdressExInfo.h"
#include "records/AdressExtra.h"
#include "records/AdressExtraSetup.h"
#include "records/Html.h"

#include "FixtureBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace records;
using testfixture::bytes;

namespace {

// Every prefix of the valid input, every byte of it replaced by a few values, and random
// bytes behind the signature go into the reader; it must come back with a result of its own.
void feed(const std::string &valid, const std::function<void(const std::string &)> &reader)
{
    // The bound is inclusive, so the reader gets everything from the empty string up to the
    // unchanged sample.
    for (std::size_t n = 0; n <= valid.size(); ++n)
        reader(valid.substr(0, n));
    for (std::size_t i = 0; i < valid.size(); ++i) {
        // Some of these values also occur as kind bytes in the component streams below, so a
        // replacement can turn one sort of value into another as well as spoil a length.
        for (int b : {0x00, 0x01, 0x06, 0x0C, 0x0E, 0x7F, 0xFF}) {
            std::string s = valid;
            s[i] = static_cast<char>(b);
            reader(s);
        }
    }
    // A fixed seed makes a failure repeatable. Taking rng() with a modulo, not a library
    // distribution, gives the same bytes with any standard library.
    std::mt19937 rng(99);
    for (int round = 0; round < 3000; ++round) {
        // Odd rounds begin with the signature so that the random bytes reach the code behind it;
        // even rounds test its absence. The length is 0 to 79, so an empty tail occurs too.
        std::string s = round % 2 ? "TPF0" : "";
        const int len = static_cast<int>(rng() % 80);
        for (int i = 0; i < len; ++i)
            s.push_back(static_cast<char>(rng() % 256));
        reader(s);
    }
}

std::string validExtendedAddress()
{
    TAdressExInfo2 info;
    info.Lieferanschrift.Abt = "Firma";
    info.Lieferanschrift.Use = true;
    // At 300 characters the text is longer than a one-byte length could express, the limit there
    // being 255.
    info.Warnings = std::string(300, 'w');
    info.MoreData = {"x"};
    return info.SaveToStream();
}

} // namespace

TEST(HostileInput, ExtendedAddressData)
{
    TAdressExInfo2 info;
    feed(validExtendedAddress(), [&info](const std::string &s) {
        info.LoadFromStream(s);
        // Whatever was read, the object is whole and can be written again.
        EXPECT_FALSE(info.SaveToStream().empty());
    });
}

TEST(HostileInput, InfoLinesInBothForms)
{
    TAddInfoLines lines;
    // The number before a name is its length in bytes, 20 for "TAddInfoLinesWrapper", and has to
    // change along with the name.
    const std::string component = bytes({"TPF0",
                                         20,
                                         "TAddInfoLinesWrapper",
                                         0,
                                         5,
                                         "Info1",
                                         0x06,
                                         1,
                                         "x",
                                         12,
                                         "AddInfoLines",
                                         0x0E,
                                         0x01,
                                         6,
                                         "ORG_ID",
                                         0x02,
                                         5,
                                         0,
                                         0,
                                         0,
                                         0});
    lines.LoadFromStream(component);
    // Proves the sample is accepted before it is damaged; otherwise feed might only exercise an
    // early rejection.
    ASSERT_EQ(lines.Count(), 1);
    feed(component, [&lines](const std::string &s) { lines.LoadFromStream(s); });
    // The same method also takes comma-separated text and receives nothing but the string, so it
    // must tell the forms apart by content.
    feed("Info1,Kopf\r\nLieferschein, 5012 ,a%c%n,\"b,c\"\r\n",
         [&lines](const std::string &s) { lines.LoadFromStream(s); });
}

TEST(HostileInput, AutomaticActions)
{
    TAutoActionItems items;
    const std::string stream = bytes({"TPF0", 1,    "T", 0,   15, "AutoActionItems", 0x0E, 0x01, 3,
                                      "BCC",  0x06, 1,   "x", 7,  "SLayout",         0x09, 0,    0,
                                      0,      0});
    items.LoadFromStream(stream);
    ASSERT_EQ(items.Count(), 1);
    feed(stream, [&items](const std::string &s) { items.LoadFromStream(s); });
}

TEST(HostileInput, DeliveryAddressText)
{
    TLieferAnschrift d;
    feed("A\r\nB\rC\nD\r\n\r\n\r\n\r\n\r\nCH\r\nSchweiz\r\n1\r\n",
         [&d](const std::string &s) { d.LoadFromText(s); });
}

TEST(HostileInput, MemoAndColumnSetup)
{
    TAdressExObject o;
    feed(std::string(TAdressExObject::kMarker) + "\r\na\r\nb\r\n",
         [&o](const std::string &s) { o.LoadFromMemo(s); });
    TAdressExtraSetup setup;
    feed("Telefon,100,1,a%c%nb,2\r\n\"x\"\"y\",1,0,,\r\n", [&setup](const std::string &s) {
        // The damaged text is used both as the column list and as the middle part of the second
        // argument, where a <br> separates the parts. Whatever arrives, at least one column must
        // remain.
        setup.LoadFromSetup(s, "1<br>" + s + "<br>2");
        EXPECT_GE(setup.Count(), 1);
        setup.LoadFromSetup(s, "");
        EXPECT_GE(setup.Count(), 1);
    });
}

TEST(HostileInput, AccountLinesAndHtmlOptions)
{
    TDIKontoStack stack;
    feed("100;Name;1;84001;0;x;7;1;6", [&stack](const std::string &s) {
        // The sample has nine fields; the second line joins it to itself and so offers eighteen.
        stack.LoadFromLines({s, s + ";" + s});
        EXPECT_EQ(stack.Count(), 175); // renames only, never adds
    });
    THTML html;
    feed("0\r\n1,5\r\n1\r\nx\r\n\r\n2", [&html](const std::string &s) {
        // The same text goes into all six option lines, line breaks included. A zero scale must
        // not come out of a load, even when the line says 0.
        html.LoadOptions({s, s, s, s, s, s});
        EXPECT_NE(html.Scale1, 0.0);
    });
}
