/*
 * Runs the value helpers against tables of input and expected result: date parsing, camel-casing,
 * the digit check and left padding. The date table feeds a parameterised fixture that sets the
 * local zone to Shanghai, so the expected fields can be turned into an instant with FromLocal and
 * compared with what ParseDate returns. A separate date test switches to New York to show that the
 * result follows the zone in force. The string tests loop over their own tables and need no zone.
 */
#include "common/utils/value_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/zone_guard.h"

namespace corvex {

// gtest finds this printer through the namespace of its argument, and that lookup does not see
// into an unnamed namespace, so it has to stand outside the one below. Unix time and offset are
// printed too, because equal local texts can be different instants.
[[maybe_unused]] static void PrintTo(const TimeValue& t, std::ostream* os) {
    *os << (t.IsZero() ? std::string("zero") : t.DatetimeText()) << " (unix " << t.Unix()
        << ", offset " << t.Offset() << ")";
}

namespace {

// Fields left out of a row stay zero, so a date without a time expects midnight, and a refused
// text needs only ok = false.
struct DateCase {
    std::string text;
    bool ok;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    int32_t nanos = 0;
};

// The quotes make a leading or trailing space visible, which is all that sets some refused rows
// apart.
void PrintTo(const DateCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

// One case per form (in the order they are tried), then the edges.
const DateCase kParseDateCases[] = {
    {"2024-01-05", true, 2024, 1, 5},
    {"2024-1-5", true, 2024, 1, 5},
    {"2024/01/05", true, 2024, 1, 5},
    {"2024/1/5", true, 2024, 1, 5},
    {"2024年1月5日", true, 2024, 1, 5},
    {"2024-01-05 08:30:00", true, 2024, 1, 5, 8, 30, 0},
    {"2024-1-5 8:30:15", true, 2024, 1, 5, 8, 30, 15},
    {"03-04-24", true, 2024, 3, 4},
    {"3-4-24", true, 2024, 3, 4},
    {"03/04/2024", true, 2024, 4, 3},
    {"3/4/2024", true, 2024, 4, 3},
    {"03/04/24", true, 2024, 4, 3},
    {"3/4/24", true, 2024, 4, 3},
    {"2024-01-05 08:30", true, 2024, 1, 5, 8, 30},
    {"2024-1-5 8:30", true, 2024, 1, 5, 8, 30},
    {"03-04-24 08:30", true, 2024, 3, 4, 8, 30},
    {"3-4-24 8:30", true, 2024, 3, 4, 8, 30},
    {"03/04/2024 08:30", true, 2024, 4, 3, 8, 30},
    {"3/4/2024 8:30", true, 2024, 4, 3, 8, 30},
    {"03/04/24 08:30", true, 2024, 4, 3, 8, 30},
    {"3/4/24 23:59", true, 2024, 4, 3, 23, 59},
    // Mixed widths, fractions, range checks.
    {"2024-01-5", true, 2024, 1, 5},
    {"2024年01月05日", true, 2024, 1, 5},
    {"2024-01-05 8:30:00", true, 2024, 1, 5, 8, 30, 0},
    {"2024-01-05 08:30:00.5", true, 2024, 1, 5, 8, 30, 0, 500000000},
    {"2024-01-05 08:30:00,250", true, 2024, 1, 5, 8, 30, 0, 250000000},
    {"2024-02-29", true, 2024, 2, 29},
    {"29/02/2024", true, 2024, 2, 29},
    {"2023-02-29", false},
    {"29/02/2023", false},
    {"2024-04-31", false},
    {"2024-13-01", false},
    {"13-01-24", false},
    {"01/13/2024", false},
    {"2024-01-05 24:00", false},
    {"2024-01-05 08:60", false},
    {"2024-01-05 08:30:60", false},
    {"2024-01-05 8:3", false},
    {"2024-01-05 08:30.5", false},
    {"2024/01/05 08:30", false},
    {"2024-01-05T08:30:00", false},
    {" 2024-01-05", false},
    {"2024-01-05 ", false},
    {"2024-001-05", false},
    {"24-01-05x", false},
    // Two-digit years: 69-99 are 19xx, 00-68 are 20xx.
    {"05-01-69", true, 1969, 5, 1},
    {"05-01-68", true, 2068, 5, 1},
    {"1/5/99", true, 1999, 5, 1},
    {"1/5/00", true, 2000, 5, 1},
    // Excel serial days from 1899-12-30, fraction dropped.
    {"45292", true, 2024, 1, 1},
    {"45292.75", true, 2024, 1, 1},
    {"1", true, 1899, 12, 31},
    {"61", true, 1900, 3, 1},
    {"1e4", true, 1927, 5, 18},
    {"99999", true, 2173, 10, 13},
    {"99999.99", true, 2173, 10, 13},
    {"0.5", true, 1899, 12, 30},
    {"+45292", true, 2024, 1, 1},
    {"0", false},
    {"-3", false},
    {"100000", false},
    {"1e5", false},
    {"abc", false},
    {"", false},
    {" 45292", false},
    {"45292 ", false},
    {"0x10", false},
    {"nan", false},
    {"inf", false},
    {"45,292", false},
};

using testing::ZoneGuard;

class ParseDateForms : public ::testing::TestWithParam<DateCase> {
protected:
    // Built with the fixture, before the test body runs, so parsing and FromLocal see the same
    // zone.
    ZoneGuard zone_{"Asia/Shanghai"};
};

TEST_P(ParseDateForms, ReadsLocalTime) {
    const DateCase& c = GetParam();
    // The separator decides the order when the year comes last: "03-04-24" is month first, 4
    // March, while "03/04/24" is day first, 3 April. There is no fallback to the other order, so
    // "13-01-24" and "01/13/2024" are refused.
    const std::optional<TimeValue> got = ParseDate(c.text);
    ASSERT_EQ(got.has_value(), c.ok) << c.text << " -> " << (got ? got->DatetimeText() : "none");
    if (!c.ok) return;
    EXPECT_EQ(*got, TimeValue::FromLocal(c.y, c.mo, c.d, c.h, c.mi, c.s, c.nanos));
    // The fields are also compared with the table directly, since a mistake shared by ParseDate
    // and FromLocal would pass the equality above.
    const CivilTime civil = got->Civil();
    EXPECT_EQ(civil.year, c.y);
    EXPECT_EQ(civil.month, c.mo);
    EXPECT_EQ(civil.day, c.d);
    EXPECT_EQ(civil.hour, c.h);
    EXPECT_EQ(civil.minute, c.mi);
}

INSTANTIATE_TEST_SUITE_P(Table, ParseDateForms, ::testing::ValuesIn(kParseDateCases));

TEST(ParseDateZone, FollowsTheLocalZone) {
    ZoneGuard zone("America/New_York");
    const auto t = ParseDate("2024-07-01 12:00");
    // A serial has no zone of its own: 45292 days after 1899-12-30 gives 2024-01-01, taken as
    // local midnight.
    const auto serial = ParseDate("45292");
    ASSERT_TRUE(t && serial);
    // July is summer time, four hours behind UTC, while the serial's January date below is five
    // behind. A fixed offset for the zone would fail one of the two.
    EXPECT_EQ(t->Offset(), -4 * 3600);
    EXPECT_EQ(t->Unix(), 1719849600);  // 16:00 UTC
    EXPECT_EQ(serial->Offset(), -5 * 3600);
    EXPECT_EQ(serial->DatetimeText(), "2024-01-01 00:00:00");
}

TEST(ValueHelpers, ToCamelCase) {
    // Underscores vanish and the character after one is raised; capitals already inside a word
    // stay, as in userName. A digit has no upper case, so x_1y becomes X1y and the y is left
    // alone.
    const struct {
        std::string in, out;
    } cases[] = {
        {"user_name", "UserName"}, {"userName", "UserName"}, {"bid", "Bid"},
        {"_a__b_", "AB"},          {"", ""},                {"___", ""},
        {"fee_start_date", "FeeStartDate"}, {"is_current", "IsCurrent"},
        {"Bid", "Bid"},            {"x_1y", "X1y"},         {"名_字", "名字"},
    };
    for (const auto& c : cases) EXPECT_EQ(toCamelCase(c.in), c.out) << c.in;
}

TEST(ValueHelpers, IsNumeric) {
    // One character that is no decimal digit fails the whole text, signs, points and spaces
    // included. Scripts may be mixed, and empty text is not numeric.
    const struct {
        std::string text;
        bool numeric;
    } cases[] = {
        {"", false},
        {"0012", true},
        {"12a", false},
        {"１２", true},           // full-width
        {"0１2", true},
        {"-1", false},
        {"1.5", false},
        {" 1", false},
        {"\u0663\u0664", true},   // Arabic-Indic
        {"\u096F", true},         // Devanagari nine
        {"\U0001D7D8", true},     // mathematical double-struck zero
        {"\u00B2", false},        // superscript two: below U+0100 only 0-9 count
        {"\u00BD", false},
        {"\u2163", false},        // Roman numeral four is no decimal digit
        {"一二", false},
        {"\xFF", false},          // malformed UTF-8
        {"1\xEF\xBC", false},     // cut-off sequence
        {"\xC0\xB1", false},      // overlong "1"
    };
    for (const auto& c : cases) EXPECT_EQ(IsNumeric(c.text), c.numeric) << c.text;
}

TEST(ValueHelpers, Padl) {
    // Text longer than n keeps its last n bytes, even if that splits a character: the six bytes of
    // 工号 cut to 4 begin inside the first one. Shorter text gets the whole pad once per missing
    // byte, so "5" with n = 3 and pad "ab" grows to five bytes, abab5. Zero or negative n gives an
    // empty result.
    const struct {
        std::string text;
        int n;
        std::string pad, out;
    } cases[] = {
        {"7", 4, "0", "0007"},  {"", 3, "0", "000"},   {"1000", 3, "0", "000"},
        {"123", 3, "0", "123"}, {"", 0, "0", ""},      {"12", 0, "0", ""},
        {"12", -2, "0", ""},    {"5", 3, "ab", "abab5"},
        {"工", 5, "0", "00工"},  // lengths in bytes
        {"工号", 4, "0", "\xA5\xE5\x8F\xB7"},
    };
    for (const auto& c : cases) EXPECT_EQ(Padl(c.text, c.n, c.pad), c.out) << c.text << "/" << c.n;
    // The pad may also be given as a single char.
    EXPECT_EQ(Padl("42", 5, '0'), "00042");
}

}  // namespace
}  // namespace corvex
