// formatFixed: fixed-point text with a full stop whatever the locale.
#include "editor/FormatFixed.h"

#include <gtest/gtest.h>

#include <limits>
#include <locale>
#include <sstream>

namespace
{
// A locale that writes numbers the way many do: a decimal comma and grouped
// thousands. It is made here rather than taken from the machine, which may
// have no such locale installed.
struct CommaDecimals : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

class ScopedGlobalLocale
{
public:
    explicit ScopedGlobalLocale(const std::locale& locale) : previous(std::locale::global(locale)) {}
    ~ScopedGlobalLocale() { std::locale::global(previous); }

private:
    std::locale previous;
};

struct Case
{
    double value;
    int decimals;
    const char* text;
};

const Case cases[] = {
    {0.3, 2, "0.30"},
    {99.99544, 1, "100.0"},
    {100.0, 0, "100"},
    {-0.001, 2, "-0.00"},
    {-12.5, 1, "-12.5"},
    {0.5, 2, "0.50"},
    {1.0, 0, "1"},
    {2.675, 2, "2.67"}, // 2.675 is stored as 2.67499999...: the nearest, not a decimal round-up
    {0.0, 3, "0.000"},
    {-7.0, 0, "-7"},
    {1234567.891, 2, "1234567.89"},
    {123456789.0, 0, "123456789"},
    {1e21, 0, "1000000000000000000000"},
    {-2.5e-7, 9, "-0.000000250"},
    {3.14159, -1, "3"},
};
} // namespace

TEST(FormatFixed, TableInAnyLocale)
{
    std::ostringstream probe;
    probe << 1234.5;
    const std::string cText = probe.str();

    const ScopedGlobalLocale comma(std::locale(std::locale::classic(), new CommaDecimals));
    std::ostringstream localised;
    localised << 1234.5;
    ASSERT_NE(localised.str(), cText) << "the test's locale must change how a stream writes numbers";

    for (const Case& c : cases)
        EXPECT_EQ(formatFixed(c.value, c.decimals), juce::String(c.text)) << c.value << " with " << c.decimals;
}

TEST(FormatFixed, NonFiniteValuesGiveText)
{
    EXPECT_EQ(formatFixed(std::numeric_limits<double>::infinity(), 2), "inf");
    EXPECT_EQ(formatFixed(-std::numeric_limits<double>::infinity(), 0), "-inf");
    EXPECT_TRUE(formatFixed(std::numeric_limits<double>::quiet_NaN(), 1).contains("nan"));
}
