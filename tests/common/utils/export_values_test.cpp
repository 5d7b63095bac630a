/*
 * Checks how a record's field is found by key and how its value becomes a cell. The first test
 * chains FindFieldValue and FormatExportValue on a record that embeds another; the second gives
 * values to FormatExportValue directly.
 */
#include "common/utils/export_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace corvex {
namespace {

struct Fee {
    Date FeeStartDate;
    double Amount = 0;
    static const RecordDef& Def() {
        static const RecordDef def =
            RecordBuilder<Fee>("").REC_FIELD(Fee, FeeStartDate).REC_FIELD(Fee, Amount).build();
        return def;
    }
};

struct FeeRow {
    std::string Bid;
    Fee Base;
    static const RecordDef& Def() {
        static const RecordDef def = RecordBuilder<FeeRow>("").REC_FIELD(FeeRow, Bid).REC_EMBED(FeeRow, Base).build();
        return def;
    }
};

TEST(FindFieldValue, ExactThenPascalCaseThenEmbedded) {
    FeeRow r;
    r.Bid = "0007";
    r.Base.Amount = 12.5;
    auto text = [&](const std::string& key) {
        auto v = FindFieldValue(r, key);
        // A missing field gets its own marker, because formatting no value gives an empty text,
        // the same as an unset date.
        return v ? FormatExportValue(v) : CellValue(std::string("<none>"));
    };
    EXPECT_EQ(text("Bid"), CellValue(std::string("0007")));
    EXPECT_EQ(text("bid"), CellValue(std::string("0007")));  // second try: toCamelCase
    EXPECT_EQ(text("amount"), CellValue(12.5));               // inside the embedded record
    EXPECT_EQ(text("fee_start_date"), CellValue(std::string()));
    EXPECT_EQ(text("feeStartDate"), CellValue(std::string()));
    EXPECT_EQ(text("nothing"), CellValue(std::string("<none>")));
}

TEST(FormatExportValue, CellValues) {
    // The zone is fixed before FromLocal runs, and tzset makes the C library take it over.
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    TimeValue t = TimeValue::FromLocal(2024, 1, 5, 8, 30, 0);
    struct Case {
        FieldValue in;
        CellValue want;
    };
    // A double of zero and false become empty texts, while an integer zero stays 0.
    const Case cases[] = {
        {Date(), std::string()},
        {Datetime(), std::string()},
        {Date(t), std::string("2024-01-05")},
        {Datetime(t), std::string("2024-01-05 08:30:00")},
        {Timestamp(t), std::string("2024-01-05")},
        {0.0, std::string()},
        {3.5, 3.5},
        {true, std::string("是")},
        {false, std::string()},
        {int64_t{0}, int64_t{0}},
        {std::string("abc"), std::string("abc")},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatExportValue(c.in), c.want);
    EXPECT_EQ(FormatExportValue(std::nullopt), CellValue(std::string()));
    auto nan = FormatExportValue(FieldValue(std::nan("")));
    // NaN is unequal to itself, so the held type is checked instead of the value.
    ASSERT_TRUE(std::holds_alternative<double>(nan));
}

}  // namespace
}  // namespace corvex
