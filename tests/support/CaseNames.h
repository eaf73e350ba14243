#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace testsupport {

// A case's name as gtest and ctest take it, from the case's own words: each run of letters,
// digits and '_' is a word with its first letter in capitals, everything else is dropped.
// "no reminder yet, open invoice" gives "NoReminderYetOpenInvoice".
std::string caseName(std::string_view words);

// The name generator of a parameterised suite: names each case after one text member of its
// table, e.g. INSTANTIATE_TEST_SUITE_P(Cases, Suite, Values(...), namedBy(&Case::name)).
// gtest stops at a name that is empty or used twice, so a table cannot give two cases one name.
template<class Case, class Text>
auto namedBy(Text Case::*member)
{
    return [member](const ::testing::TestParamInfo<Case> &info) {
        return caseName(info.param.*member);
    };
}

} // namespace testsupport
