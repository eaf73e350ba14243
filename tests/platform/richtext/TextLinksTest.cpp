/*
 * Checks which stretches of a text FindTextLinks reports as links. Each case pairs a text with the
 * link strings expected from it, and linkTexts cuts the reported ranges out of the text, so a
 * wrong start, length, order or count shows up as a different list.
 */
#include "platform/richtext/TextLinks.h"

#include "support/CaseNames.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::FindTextLinks;

namespace {

struct LinkCase
{
    std::string name;
    QString text;
    // The links as they appear in the text; empty when the text holds none.
    std::vector<QString> links;
};

// Start and Length are used as QString positions, that is, in UTF-16 units and not in bytes.
std::vector<QString> linkTexts(const QString &text)
{
    std::vector<QString> found;
    for (const platform::TextLink &link : FindTextLinks(text))
        found.push_back(text.mid(link.Start, link.Length));
    return found;
}

class TextLinks : public ::testing::TestWithParam<LinkCase>
{
};

TEST_P(TextLinks, FindsTheAddressesOfTheText)
{
    EXPECT_EQ(linkTexts(GetParam().text), GetParam().links);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    TextLinks,
    ::testing::Values(
        LinkCase{"http", "Siehe http://example.de/a?b=1 bitte", {"http://example.de/a?b=1"}},
        LinkCase{"https", "https://shop.example.de", {"https://shop.example.de"}},
        LinkCase{"ftp", "Daten: ftp://files.example.de/x.zip", {"ftp://files.example.de/x.zip"}},
        LinkCase{"mailto", "mailto:info@example.de", {"mailto:info@example.de"}},
        LinkCase{"file with stars for blanks",
                 "Beleg file://C:/Eigene*Dateien/Rechnung*12.pdf liegt bereit",
                 {"file://C:/Eigene*Dateien/Rechnung*12.pdf"}},
        LinkCase{"www", "www.example.de", {"www.example.de"}},
        LinkCase{"prefix in capitals", "HTTP://EXAMPLE.DE", {"HTTP://EXAMPLE.DE"}},
        LinkCase{"closing punctuation stays with the sentence",
                 "Besuchen Sie (www.example.de).",
                 {"www.example.de"}},
        LinkCase{"two links on one line", "http://a.de und www.b.de", {"http://a.de", "www.b.de"}},
        LinkCase{"angle brackets end a link", "<http://a.de>", {"http://a.de"}},
        LinkCase{"prefix alone", "http:// und www. und mailto:", {}},
        LinkCase{"prefix inside a word", "xhttp://a.de awww.b.de", {}},
        LinkCase{"plain domain", "example.de", {}},
        LinkCase{"one slash", "ftp:/files.example.de", {}},
        LinkCase{"empty text", "", {}}),
    testsupport::namedBy(&LinkCase::name));

} // namespace
