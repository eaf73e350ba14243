#pragma once

#include <string>
#include <string_view>

namespace records {

// The two numbers of an order's "Caption" ("w1 w2"): gross and net weight as the suite keeps
// them.
struct WeightPair
{
    double first = 0;
    double second = 0;
};

// The first number before the first blank, the second in the (at most 20) characters after
// it; no blank: the whole text is the first. What does not read as a number counts as 0.
WeightPair ParseWeightPair(std::string_view text);

// The weight that a pair stands for: the second number when its magnitude is above 0.001,
// else the first.
double WeightOfPair(const WeightPair &pair);

// Unit 0: kilograms with the mask ",###0.000"; unit 1: pounds with the same mask; any other
// unit leaves `text` unchanged.
void FormatWeight(int unit, std::string &text, double value);

// A caption's weight formatted in kilograms followed by " kg".
std::string FormatWeightKg(std::string_view caption);

// ",###0.000" when grouped, else "###0.000".
std::string WeightMask(bool grouped);

} // namespace records
