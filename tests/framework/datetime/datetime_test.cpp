/*
 * Pins down the date and time types: calendar arithmetic, text readers, JSON and database
 * conversion. A value carries an instant and a zone offset; comparison looks at the instant, while
 * text shows the digits of the value's own zone, except that Timestamp writes its database text in
 * local time. Most tests run with the zone set to Asia/Shanghai, which makes local digits and Unix
 * seconds predictable, and larger sets of inputs are kept in tables. The JSON readers of Date and
 * Datetime accept fewer text forms than the database readers, and a failed read leaves the old
 * value in place.
 */
#include "framework/datetime/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/zone_guard.h"

namespace corvex {

// GoogleTest finds this through argument-dependent lookup, so it has to stay in TimeValue's own
// namespace, outside the anonymous one below. Seconds and offset are printed too, because two
// values can show the same digits and still be different instants.
[[maybe_unused]] static void PrintTo(const TimeValue& t, std::ostream* os) {
    *os << (t.IsZero() ? std::string("zero") : t.DatetimeText()) << " (unix " << t.Unix()
        << ", offset " << t.Offset() << ")";
}

namespace {

using Json = nlohmann::ordered_json;

constexpr int32_t kShanghai = 8 * 3600;

using testing::ZoneGuard;

class DateTypes : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so a test that switches zone with
    // ZoneGuard::Set does not change the zone the next one starts in.
    ZoneGuard zone_{"Asia/Shanghai"};
};

TimeValue local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return TimeValue::FromLocal(y, mo, d, h, mi, s);
}

// Used in failure messages, where the nine-digit fraction matters: DatetimeText stops at whole
// seconds and would hide such a difference.
std::string civilText(const TimeValue& t) {
    const CivilTime c = t.Civil();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%09d", c.year, c.month, c.day,
                  c.hour, c.minute, c.second, c.nanos);
    return buf;
}

// Wraps text as raw bytes, which the database readers treat differently from a string: blank bytes
// mean no value, blank text is an error.
DbBlob blob(const std::string& s) { return DbBlob{std::vector<uint8_t>(s.begin(), s.end())}; }

// ---- the time value itself ----

TEST_F(DateTypes, LocalValuesFollowTheZone) {
    const TimeValue t = local(2024, 3, 5, 8, 30, 0);
    EXPECT_EQ(t.Unix(), 1709598600);  // 2024-03-05 00:30:00 UTC
    EXPECT_EQ(t.Offset(), kShanghai);
    EXPECT_EQ(t.DateText(), "2024-03-05");
    EXPECT_EQ(t.DatetimeText(), "2024-03-05 08:30:00");
    EXPECT_EQ(t.Year(), 2024);
    EXPECT_EQ(t.Month(), 3);
    EXPECT_EQ(t.Day(), 5);

    EXPECT_EQ(TimeValue::FromUnix(0).DatetimeText(), "1970-01-01 08:00:00");
    ZoneGuard::Set("UTC");
    EXPECT_EQ(TimeValue::FromUnix(0).DatetimeText(), "1970-01-01 00:00:00");
    // The same digits read in UTC lie 28800 seconds later than the Shanghai value above,
    // 1709627400 against 1709598600.
    EXPECT_EQ(local(2024, 3, 5, 8, 30, 0).Unix(), 1709627400);
}

TEST(PinLocalZone, NamesTheSystemZoneOnlyWhenTZIsUnset) {
    ZoneGuard zone("Europe/Berlin");
    // TZ is set at this point, so the call must leave it alone.
    PinLocalZone();
    EXPECT_STREQ(std::getenv("TZ"), "Europe/Berlin");
    unsetenv("TZ");
    tzset();
    // Taken while TZ is unset, as the reference for the comparison after the call. A July date
    // also brings in summer time where the machine's zone has it.
    const TimeValue before = TimeValue::FromLocal(2024, 7, 1, 12);
    PinLocalZone();
    EXPECT_STREQ(std::getenv("TZ"), ":/etc/localtime");
    EXPECT_EQ(TimeValue::FromLocal(2024, 7, 1, 12), before) << "the same zone as with TZ unset";
}

TEST_F(DateTypes, ZonedValuesKeepTheirDigits) {
    const TimeValue t = TimeValue::FromZoned(2024, 3, 5, 8, 30, 0, 0, -5 * 3600);
    EXPECT_EQ(t.Unix(), 1709645400);  // 13:30 UTC
    EXPECT_EQ(t.Offset(), -5 * 3600);
    EXPECT_EQ(t.DatetimeText(), "2024-03-05 08:30:00");
    // 08:30 at -05:00 is 13:30 UTC, which is 21:30 in Shanghai. Equality ignores the offset.
    EXPECT_EQ(t, local(2024, 3, 5, 21, 30, 0));  // same instant, other digits
}

TEST_F(DateTypes, ZeroValue) {
    // A default-constructed value means "no time" and is distinct from the epoch. Its texts are
    // empty, and adding a day leaves it zero.
    const TimeValue zero;
    EXPECT_TRUE(zero.IsZero());
    EXPECT_EQ(zero.DateText(), "");
    EXPECT_EQ(zero.DatetimeText(), "");
    EXPECT_TRUE(zero.AddDate(0, 0, 1).IsZero());
    // The smallest 32-bit second count falls in December 1901, and the zero value still sorts
    // before it.
    EXPECT_LT(zero, TimeValue::FromUnix(std::numeric_limits<int32_t>::min()));
    EXPECT_FALSE(TimeValue::FromUnix(0).IsZero());
}

TEST_F(DateTypes, CalendarArithmetic) {
    // Days beyond the end of the month roll over instead of being clamped: 31 January plus one
    // month is 31 February, and as February 2024 has 29 days, the 2 left over give 2 March. The
    // time of day is kept.
    EXPECT_EQ(local(2024, 1, 31, 9, 15, 0).AddDate(0, 1, 0).DatetimeText(), "2024-03-02 09:15:00");
    // 2025 has no 29 February, so the date rolls on to 1 March.
    EXPECT_EQ(local(2024, 2, 29).AddDate(1, 0, 0).DateText(), "2025-03-01");
    EXPECT_EQ(local(2024, 12, 31).AddDate(0, 0, 1).DateText(), "2025-01-01");
    EXPECT_EQ(local(2024, 3, 1).AddDate(0, 0, -1).DateText(), "2024-02-29");
    EXPECT_EQ(local(2024, 3, 5, 23, 59, 59).StartOfDay(), local(2024, 3, 5));
    EXPECT_LT(local(2024, 3, 5), local(2024, 3, 5, 0, 0, 1));
}

// ---- text readers ----

struct ReaderCase {
    std::string text;
    bool ok;
    // Time parts that a row leaves out stay 0, since a text with only a date reads as midnight.
    // Rows that must fail do not use these fields.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // A fraction is scaled to nine digits: ",5" becomes 500000000. Digits past the ninth are
    // dropped, so .123456789123 gives 123456789.
    int32_t nanos = 0;
    // The sign covers hours and minutes alike: -03:30 is -(10800 + 1800) = -12600 seconds.
    int32_t offset = kShanghai;  // zone the digits are in
};

// Both readers accept the same six forms; a text ending in Z is local wall
// clock, only an explicit offset is honoured.
const ReaderCase kReaderCases[] = {
    {"2024-03-05", true, 2024, 3, 5},
    {"2024-03-05 08:30:00", true, 2024, 3, 5, 8, 30, 0},
    {"2024-03-05T08:30:00Z", true, 2024, 3, 5, 8, 30, 0},
    {"2024-03-05T08:30:00", true, 2024, 3, 5, 8, 30, 0},
    {"2024-03-05T08:30:00+02:00", true, 2024, 3, 5, 8, 30, 0, 0, 2 * 3600},
    {"2024-03-05T08:30:00-03:30", true, 2024, 3, 5, 8, 30, 0, 0, -(3 * 3600 + 1800)},
    {"2024-03-05T08:30:00.123Z", true, 2024, 3, 5, 8, 30, 0, 123000000},
    {"2024-03-05 08:30:00,5", true, 2024, 3, 5, 8, 30, 0, 500000000},
    {"2024-03-05T23:59:59.123456789123+08:00", true, 2024, 3, 5, 23, 59, 59, 123456789},
    {"2025-03-07 09:15:05.123456+08:00", true, 2025, 3, 7, 9, 15, 5, 123456000},
    {"2024-03-05 08:30:00-03:30", true, 2024, 3, 5, 8, 30, 0, 0, -(3 * 3600 + 1800)},
    {"  2024-03-05 08:30:00\t\n", true, 2024, 3, 5, 8, 30, 0},
    {"\u30002024-02-29\u00A0", true, 2024, 2, 29},
    {"2000-02-29", true, 2000, 2, 29},
    {"2023-02-29", false},
    {"1900-02-29", false},
    {"2024-04-31", false},
    {"2024-13-01", false},
    {"2024-00-10", false},
    {"2024-03-05 24:00:00", false},
    {"2024-03-05 08:60:00", false},
    {"2024-03-05 08:30:60", false},
    {"2024-03-05 08:30", false},
    {"2024-03-05 8:30:00", false},
    {"2024-3-5", false},
    {"2024/03/05", false},
    {"2024-03-05x", false},
    {"2024-03-05 08:30:00.", false},
    {"2024-03-05T08:30:00+8:00", false},
    {"2024-03-05T08:30:00+08:60", false},
    {"2024-03-05T08:30:00+0800", false},
    {"", false},
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

// Takes WithParamInterface and not TestWithParam, because DateTypes already derives from
// ::testing::Test and a second Test base would be ambiguous.
class DateTextReaders : public DateTypes, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(DateTextReaders, BothReadersAgree) {
    const ReaderCase& c = GetParam();
    const Result<TimeValue> asDate = parseDateString(c.text);
    const Result<TimeValue> asDatetime = parseDatetimeString(c.text);
    // ASSERT stops the test on a mismatch, so the results are not dereferenced below unless both
    // readers succeeded.
    ASSERT_EQ(asDate.ok(), c.ok) << c.text;
    ASSERT_EQ(asDatetime.ok(), c.ok) << c.text;
    if (!c.ok) return;
    // Rows with no offset, with Z or with +08:00 keep the default and are expected as local time;
    // any other offset goes through FromZoned.
    const TimeValue want =
        c.offset == kShanghai
            ? TimeValue::FromLocal(c.y, c.mo, c.d, c.h, c.mi, c.s, c.nanos)
            : TimeValue::FromZoned(c.y, c.mo, c.d, c.h, c.mi, c.s, c.nanos, c.offset);
    EXPECT_EQ(*asDate, want) << civilText(*asDate);
    EXPECT_EQ(*asDatetime, want) << civilText(*asDatetime);
    // Checked separately, because equality above compares instants and would not notice a wrong
    // offset.
    EXPECT_EQ(asDate->Offset(), c.offset);
    EXPECT_EQ(asDatetime->Civil().hour, c.h);  // digits unchanged in their own zone
}

// Makes one test per table row, so a failing text does not stop the others.
INSTANTIATE_TEST_SUITE_P(Forms, DateTextReaders, ::testing::ValuesIn(kReaderCases));

TEST_F(DateTypes, ReaderErrorsCarryTheTrimmedText) {
    EXPECT_EQ(parseDateString("  2024-02-30 ").message(), "无法解析日期字符串: 2024-02-30");
    EXPECT_EQ(parseDatetimeString(" 明天 ").message(), "无法解析时间字符串: 明天");
    // Blank input is trimmed to nothing, so the message ends right after its prefix.
    EXPECT_EQ(parseDateString(" \t ").message(), "无法解析日期字符串: ");
}

// ---- JSON ----

struct JsonCase {
    // One JSON read into a value that already holds a time. The flags ok and unchanged are
    // separate because null and "" succeed and yet leave the value as it was.
    std::string json;
    bool ok;
    bool unchanged;     // the value before the read is kept
    std::string text;   // Text() after a successful change
    // Only the Datetime test checks this; the Date test compares with local midnight instead.
    int32_t offset = kShanghai;
};

// Only a plain YYYY-MM-DD string changes the value. Padding, a time part and single-digit months
// are refused here, although parseDateString accepts the first two.
const JsonCase kDateJsonCases[] = {
    {R"(null)", true, true, ""},
    {R"("")", true, true, ""},
    {R"(12)", true, true, ""},  // any two-character value
    {R"("2024-03-05")", true, false, "2024-03-05"},
    {R"("2024-02-29")", true, false, "2024-02-29"},
    {R"("2024-03-05 08:30:00")", false, true, ""},
    {R"("2024-03-05T08:30:00Z")", false, true, ""},
    {R"("2024-3-5")", false, true, ""},
    {R"(" 2024-03-05")", false, true, ""},
    {R"("2023-02-29")", false, true, ""},
    {R"(20240305)", false, true, ""},
    {R"(true)", false, true, ""},
};

// A space-separated form needs no zone, while the T form must carry one. Unlike in the text
// readers, Z means offset 0 here and not local time. A fraction is accepted but does not show in
// Text().
const JsonCase kDatetimeJsonCases[] = {
    {R"(null)", true, true, ""},
    {R"("")", true, true, ""},
    {R"("2024-03-05 08:30:00")", true, false, "2024-03-05 08:30:00"},
    {R"("2024-03-05 08:30:00.75")", true, false, "2024-03-05 08:30:00"},
    {R"("2024-03-05T08:30:00+08:00")", true, false, "2024-03-05 08:30:00"},
    {R"("2024-03-05T08:30:00+02:00")", true, false, "2024-03-05 08:30:00", 2 * 3600},
    {R"("2024-03-05T08:30:00Z")", true, false, "2024-03-05 08:30:00", 0},
    {R"("2024-03-05")", false, true, ""},
    {R"("2024-03-05T08:30:00")", false, true, ""},
    {R"("2024-03-05 24:00:00")", false, true, ""},
    {R"({"a":1})", false, true, ""},
};

TEST_F(DateTypes, DateFromJson) {
    for (const JsonCase& c : kDateJsonCases) {
        // Starts from a real time, so that a read which wrongly cleared the value would be
        // noticed.
        Date d(local(2000, 1, 2, 3, 4, 5));
        const Date before = d;
        const Status st = d.FromJson(Json::parse(c.json));
        ASSERT_EQ(st.ok(), c.ok) << c.json;
        if (!c.ok) {
            EXPECT_NE(st.message().find("无法解析日期字符串: "), std::string::npos);
        }
        if (c.unchanged) {
            EXPECT_EQ(d, before) << c.json;
            continue;
        }
        EXPECT_EQ(d.Text(), c.text) << c.json;
        // Both rows that change the value lie in 2024, which is why the year is fixed. The old
        // 03:04:05 must be gone as well.
        EXPECT_EQ(d, local(2024, d.Month(), d.Day())) << "local midnight: " << c.json;
    }
}

TEST_F(DateTypes, DatetimeFromJson) {
    for (const JsonCase& c : kDatetimeJsonCases) {
        Datetime d(local(2000, 1, 2, 3, 4, 5));
        const Datetime before = d;
        const Status st = d.FromJson(Json::parse(c.json));
        ASSERT_EQ(st.ok(), c.ok) << c.json;
        if (!c.ok) {
            EXPECT_NE(st.message().find("无法解析时间字符串: "), std::string::npos);
        }
        if (c.unchanged) {
            EXPECT_EQ(d, before) << c.json;
            continue;
        }
        EXPECT_EQ(d.Text(), c.text) << c.json;
        EXPECT_EQ(d.Offset(), c.offset) << c.json;
        // The +02:00 row is written back as 08:30:00, not as the Shanghai time 14:30:00.
        EXPECT_EQ(*d.ToDb(), c.text) << "written back with the same digits: " << c.json;
    }
    Datetime zoned;
    ASSERT_TRUE(zoned.FromJson(Json("2024-03-05T08:30:00+02:00")).ok());
    // 08:30 at +02:00 is 06:30 UTC, which is 14:30 in Shanghai.
    EXPECT_EQ(zoned, local(2024, 3, 5, 14, 30, 0));  // the offset is honoured
}

TEST_F(DateTypes, ToJsonAndDb) {
    // A zero value becomes JSON null and an empty optional for the database, not an empty string.
    EXPECT_TRUE(Date().ToJson().is_null());
    EXPECT_FALSE(Date().ToDb().has_value());
    EXPECT_TRUE(Datetime().ToJson().is_null());
    EXPECT_FALSE(Datetime().ToDb().has_value());

    // Built with a time of day on purpose: the text and JSON of a Date must leave it out.
    const Date d(local(2024, 3, 5, 8, 30, 0));
    EXPECT_EQ(d.ToJson(), Json("2024-03-05"));
    EXPECT_EQ(d.ToDb(), "2024-03-05");
    const Datetime dt(local(2024, 3, 5, 8, 5, 9));
    EXPECT_EQ(dt.ToJson(), Json("2024-03-05 08:05:09"));
    EXPECT_EQ(dt.ToDb(), "2024-03-05 08:05:09");
    // Written in the value's own zone, not converted to local time.
    const Datetime z(TimeValue::FromZoned(2024, 3, 5, 23, 30, 0, 0, 0));
    EXPECT_EQ(z.ToDb(), "2024-03-05 23:30:00");
    // In Shanghai this instant is already 07:30 on 6 March; the date stays the 5th because the
    // value keeps its own zone.
    EXPECT_EQ(Date(z).ToDb(), "2024-03-05");
}

// ---- database reads ----

enum class Want { Zero, Value, Error };

struct DbCase {
    const char* name;
    // The alternative held by the variant selects how the input is read, so the same characters
    // can give different results as text and as bytes.
    DbTimeInput input;
    Want want;
    int64_t seconds = 0;   // for Value
    std::string message = "";  // for Error
};

TEST_F(DateTypes, DateFromDb) {
    const TimeValue zoned = TimeValue::FromZoned(2024, 3, 5, 8, 30, 0, 0, 3600);
    // Floats are cut toward zero, so 1.9 gives 1 and -1.9 gives -1. NaN and 1e300 do not fit a
    // 64-bit second count and fail with a message that names the type, as bool does. Blank text is
    // an error, while empty text, blank bytes and NULL give the zero value.
    const DbCase cases[] = {
        {"NULL", std::monostate{}, Want::Zero},
        {"empty text", std::string(), Want::Zero},
        {"blank text", std::string("   "), Want::Error, 0, "无法解析日期字符串: "},
        {"blank bytes", blob("  \t "), Want::Zero},
        {"empty bytes", blob(""), Want::Zero},
        {"date text", std::string("2024-03-05"), Want::Value, local(2024, 3, 5).Unix()},
        {"padded text", std::string(" 2024-03-05 "), Want::Value, local(2024, 3, 5).Unix()},
        {"bytes", blob(" 2024-03-05T08:30:00Z\n"), Want::Value, local(2024, 3, 5, 8, 30).Unix()},
        {"bad text", std::string("05/03/2024"), Want::Error, 0, "无法解析日期字符串: 05/03/2024"},
        {"time value", zoned, Want::Value, zoned.Unix()},
        {"number 0", int64_t{0}, Want::Value, 0},
        {"number", int64_t{1709598600}, Want::Value, 1709598600},
        {"float 1.9", 1.9, Want::Value, 1},
        {"float -1.9", -1.9, Want::Value, -1},
        {"bool", true, Want::Error, 0, "无法将值 bool 转换为日期"},
        {"NaN", std::nan(""), Want::Error, 0, "无法将值 float64 转换为日期"},
        {"huge float", 1e300, Want::Error, 0, "无法将值 float64 转换为日期"},
    };
    for (const DbCase& c : cases) {
        // A recognisable start value: success must replace it, with zero if need be, and an error
        // must keep it.
        Date d(local(1999, 9, 9));
        const Status st = d.FromDb(c.input);
        switch (c.want) {
            case Want::Zero:
                EXPECT_TRUE(st.ok()) << c.name;
                EXPECT_TRUE(d.IsZero()) << c.name;
                break;
            case Want::Value:
                ASSERT_TRUE(st.ok()) << c.name << ": " << st.message();
                // Matters for the row with number 0, which has to yield the epoch and not the "no
                // date" value.
                EXPECT_FALSE(d.IsZero()) << c.name;
                EXPECT_EQ(d.Unix(), c.seconds) << c.name;
                break;
            case Want::Error:
                ASSERT_FALSE(st.ok()) << c.name;
                EXPECT_EQ(st.message(), c.message) << c.name;
                EXPECT_EQ(d, local(1999, 9, 9)) << "a failed read keeps the value: " << c.name;
                break;
        }
    }
}

TEST_F(DateTypes, DbReadDetails) {
    // A time value keeps its zone, so its digits come back unchanged.
    Datetime dt;
    ASSERT_TRUE(dt.FromDb(TimeValue::FromZoned(2024, 3, 5, 8, 30, 0, 0, 3600)).ok());
    EXPECT_EQ(dt.Offset(), 3600);
    EXPECT_EQ(dt.ToDb(), "2024-03-05 08:30:00");

    // The number 0 is the epoch in local time, not "no date".
    ASSERT_TRUE(dt.FromDb(int64_t{0}).ok());
    EXPECT_EQ(dt.Text(), "1970-01-01 08:00:00");
    ASSERT_TRUE(dt.FromDb(1.9).ok());
    EXPECT_EQ(dt.Text(), "1970-01-01 08:00:01");

    // A literal Z is local wall-clock time.
    ASSERT_TRUE(dt.FromDb(std::string("2024-03-05T08:30:00Z")).ok());
    EXPECT_EQ(dt, local(2024, 3, 5, 8, 30, 0));
    EXPECT_EQ(dt.Text(), "2024-03-05 08:30:00");

    // A date keeps the time of day in memory and drops it from the text.
    Date d;
    ASSERT_TRUE(d.FromDb(std::string("2024-03-05 08:30:00")).ok());
    EXPECT_EQ(d, local(2024, 3, 5, 8, 30, 0));
    EXPECT_EQ(d.ToDb(), "2024-03-05");
    EXPECT_EQ(d.ToJson(), Json("2024-03-05"));

    Datetime fromDate;
    // Text with only a date is accepted here and becomes midnight, whereas Datetime's FromJson
    // refuses it.
    ASSERT_TRUE(fromDate.FromDb(std::string("2024-03-05")).ok());
    EXPECT_EQ(fromDate.Text(), "2024-03-05 00:00:00");

    Datetime bad(local(2024, 1, 1));
    EXPECT_EQ(bad.FromDb(std::string("  ")).message(), "无法解析时间字符串: ");
    EXPECT_EQ(bad.FromDb(false).message(), "无法将值 bool 转换为时间戳");
    // Has to come before the next read: the two errors above must leave the value alone, while the
    // blank bytes below are a successful read that clears it.
    EXPECT_EQ(bad, local(2024, 1, 1));
    ASSERT_TRUE(bad.FromDb(blob(" ")).ok());
    EXPECT_TRUE(bad.IsZero());
}

TEST_F(DateTypes, DbRoundTrip) {
    const TimeValue t = local(2024, 12, 31, 23, 59, 59);
    Date d;
    ASSERT_TRUE(d.FromDb(*Date(t).ToDb()).ok());
    // The text of a Date carries no time, so 23:59:59 comes back as midnight of the same day.
    EXPECT_EQ(d, local(2024, 12, 31));
    Datetime dt;
    ASSERT_TRUE(dt.FromDb(*Datetime(t).ToDb()).ok());
    EXPECT_EQ(dt, t);
}

// ---- Timestamp ----

TEST_F(DateTypes, TimestampWritesLocalText) {
    EXPECT_FALSE(Timestamp().ToDb().has_value());
    EXPECT_TRUE(Timestamp().ToJson().is_null());
    EXPECT_EQ(Timestamp(local(2024, 3, 5, 8, 30, 0)).ToDb(), "2024-03-05 08:30:00");
    // Another zone's value is written as local digits of the same instant.
    EXPECT_EQ(Timestamp(TimeValue::FromZoned(2024, 3, 5, 8, 30, 0, 0, 0)).ToDb(),
              "2024-03-05 16:30:00");

    // JSON keeps the value's own zone, unlike the database text above: offset 0 is written as Z,
    // and a fraction appears without trailing zeros, .5 for 500000000 ns.
    EXPECT_EQ(Timestamp(local(2024, 3, 5, 8, 30, 0)).ToJson(), Json("2024-03-05T08:30:00+08:00"));
    EXPECT_EQ(Timestamp(TimeValue::FromZoned(2024, 3, 5, 8, 30, 0, 0, 0)).ToJson(),
              Json("2024-03-05T08:30:00Z"));
    EXPECT_EQ(Timestamp(TimeValue::FromZoned(2024, 3, 5, 8, 30, 0, 500000000, -(9 * 3600 + 1800)))
                  .ToJson(),
              Json("2024-03-05T08:30:00.5-09:30"));
}

TEST_F(DateTypes, TimestampReadsBack) {
    const Timestamp now = Timestamp::Now();
    Timestamp back;
    ASSERT_TRUE(back.FromJson(now.ToJson()).ok());
    // The JSON text can carry the fraction of a second, so the whole value is compared. The
    // database text stops at seconds, and below only Unix() can match.
    EXPECT_EQ(back, now);

    ASSERT_TRUE(back.FromDb(*now.ToDb()).ok());
    EXPECT_EQ(back.Unix(), now.Unix());

    // Database reads take a trailing Z as local time and honour a numeric offset: 08:30 at -01:00
    // is 09:30 UTC, so 17:30 in Shanghai.
    const struct {
        std::string text;
        TimeValue want;
    } forms[] = {
        {"2024-03-05 08:30:00", local(2024, 3, 5, 8, 30, 0)},
        {"2024-03-05", local(2024, 3, 5)},
        {"2024-03-05T08:30:00", local(2024, 3, 5, 8, 30, 0)},
        {"2024-03-05T08:30:00Z", local(2024, 3, 5, 8, 30, 0)},
        {"2024-03-05T08:30:00-01:00", local(2024, 3, 5, 17, 30, 0)},
    };
    for (const auto& f : forms) {
        Timestamp ts;
        ASSERT_TRUE(ts.FromDb(f.text).ok()) << f.text;
        EXPECT_EQ(ts, f.want) << f.text;
    }

    Timestamp ts(local(2024, 1, 1));
    EXPECT_EQ(ts.FromDb(true).message(), "无法将值 bool 转换为时间戳");
    // The space-separated form is fine for FromDb above but refused by FromJson.
    EXPECT_FALSE(ts.FromJson(Json("2024-03-05 08:30:00")).ok());
    EXPECT_TRUE(ts.FromJson(Json(nullptr)).ok());
    // Covers the three calls above: two refusals, and a null that succeeds without changing
    // anything.
    EXPECT_EQ(ts, local(2024, 1, 1));
}

}  // namespace
}  // namespace corvex
