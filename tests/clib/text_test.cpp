#include "clib/text.h"

#include <climits>
#include <clocale>
#include <cmath>

#include "clib/com/bstr.h"
#include "clib/number.h"
#include "tests/support/fixture.h"

namespace {

using namespace std::string_literals;

// A text goes into a BSTR and comes back whole: a NUL and what follows it are part of it.
TEST(Text, ABstrHoldsAllOfItsText) {
    for (const std::string& text : {""s, "Port=2D\0B5"s, "\0"s, "\xe4\0"s}) {
        const com::Bstr bstr(text);
        EXPECT_EQ(SysStringLen(bstr.Get()), text.size());
        EXPECT_EQ(bstr.Text(), text);
    }
}

TEST(Text, NumbersIgnoreTheHostsLocale) {
    ASSERT_NE(std::setlocale(LC_ALL, "German"), nullptr);
    EXPECT_EQ(text::Format("%e, %.2f, %g", 25.0, 404.656, 0.25), "2.500000e+01, 404.66, 0.25");
    EXPECT_EQ(number::LeadingDouble("1.5"), 1.5);
    EXPECT_EQ(number::LeadingDouble("1,5"), 1.0);
}

TEST(Text, FormatTakesEachArgumentAtItsOwnSize) {
    EXPECT_EQ(text::Format("%lld %ld %zu %.4X %c %5s %d%%", 1LL << 40, -2L, size_t{3}, 0x12u, 'x',
                           "%n", 7),
              "1099511627776 -2 3 0012 x    %n 7%");
}

TEST(Number, ReadsTheLeadingNumberOfAnyText) {
    const std::tuple<const char*, int, double> cases[] = {
        {"", 0, 0.0},
        {"abc", 0, 0.0},
        {" \t+12abc", 12, 12.0},
        {"-3.75;", -3, -3.75},
        {"2.500000e+001", 2, 25.0},
        {".5", 0, 0.5},
        {"7e", 7, 7.0},
        {"+-1", 0, 0.0},
        {"- 1", 0, 0.0},
        {"0x1F", 0, 0.0},
        {"inf", 0, 0.0},
        {"nan", 0, 0.0},
        {"99999999999", INT_MAX, 99999999999.0},
        {"-1e999", -1, -HUGE_VAL},
        {"1e-999", 1, 0.0},
    };
    for (const auto& [text, integer, real] : cases) {
        EXPECT_EQ(number::LeadingInt(text), integer) << text;
        EXPECT_EQ(number::LeadingDouble(text), real) << text;
    }
    EXPECT_EQ(number::TypedDouble("1,25,5"), 1.25);
}

// A device may put its own text after a number and a blank; a byte stuck to the digits, a second
// run of digits, or a byte that no text holds means that the answer came damaged.
TEST(Number, TakesTheNumberOfAnAnswerAndTheDevicesTextAfterIt) {
    using Read = std::pair<std::optional<int>, std::optional<double>>;
    const std::pair<std::string, Read> cases[] = {
        {"1234", {1234, 1234.0}},
        {" \t-12 \t", {-12, -12.0}},
        {"1234.5 counts", {std::nullopt, 1234.5}},
        {"  +7 steps", {7, 7.0}},
        {"7\tsteps (of 10)", {7, 7.0}},
        {"", {}},
        {" \t", {}},
        {"counts", {}},
        {"12x34.5", {}},
        {"1234.5x", {}},
        {"1234.5counts", {}},
        {"x1234", {}},
        {"1Fh", {}},
        {"12 34", {}},
        {"12 .5", {}},
        {"12 \xff", {}},
        {"12 unit\x01", {}},
        {"12\xff", {}},
        {"\xff"
         "12",
         {}},
        {"12\0"s, {}},
        {"12 \0"s, {}},
        {"\0"
         " 12"s,
         {}},
        {"99999999999 steps", {std::nullopt, 99999999999.0}},
        {"inf counts", {}},
    };
    for (const auto& [text, read] : cases) {
        EXPECT_EQ(number::AnsweredInt(text), read.first) << testing::PrintToString(text);
        EXPECT_EQ(number::AnsweredDouble(text), read.second) << testing::PrintToString(text);
    }
    // A hexadecimal number goes on with its letters as well.
    EXPECT_EQ(number::AnsweredNumber(" 0012 lines", 16), "0012");
    for (const char* split : {"00 12", "0012 ff", "0012 A"}) {
        EXPECT_EQ(number::AnsweredNumber(split, 16), std::nullopt) << split;
    }
    EXPECT_EQ(number::AnsweredNumber("0012 ff"), "0012");
}

TEST(Number, ConvertsOnlyWhatFits) {
    EXPECT_EQ(number::ToInt(-3.7), -3);
    EXPECT_EQ(number::ToInt(2147483647.9), INT_MAX);
    for (const double value : {2147483648.0, -2147483649.0, HUGE_VAL, std::nan("")}) {
        EXPECT_EQ(number::ToInt(value), std::nullopt) << value;
    }
    EXPECT_EQ(number::ClampToInt(-HUGE_VAL), INT_MIN);
    EXPECT_EQ(number::ClampToInt(std::nan("")), 0);
}

}  // namespace
