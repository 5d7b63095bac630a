/*
 * Checks strict integer parsing, id lists that skip bad entries, and trimming of Unicode spaces.
 */
#include "app/service/baseset/text_helpers.h"

#include <gtest/gtest.h>

namespace corvex {
namespace {

TEST(BasesetTextHelpers, DecimalIntegers) {
    struct Case {
        const char* text;
        std::optional<int64_t> value;
    };
    // The whole text must be a number: one leading sign is accepted, while spaces, trailing
    // letters and values beyond 64 bits give no value.
    const Case cases[] = {
        {"5", 5},   {"+5", 5},  {"-3", -3}, {"007", 7}, {"0", 0},        {"", std::nullopt},
        {"+", std::nullopt},    {"+-5", std::nullopt},  {" 5", std::nullopt}, {"5x", std::nullopt},
        {"1.5", std::nullopt},  {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDecimalInt(c.text), c.value) << c.text;
}

TEST(BasesetTextHelpers, IdListsAndTrimming) {
    // With true the zero is dropped.
    EXPECT_EQ(ParseIdList("3,x,0,5", true), (std::vector<int64_t>{3, 5}));
    EXPECT_EQ(ParseIdList(" 3,1,x,-2", false), (std::vector<int64_t>{3, 1, -2}));
    EXPECT_EQ(ParseIdList("1,x,\t2 ,", true), (std::vector<int64_t>{1, 2}));
    EXPECT_TRUE(ParseIdList("", false).empty());
    // Ideographic and no-break spaces are trimmed too.
    EXPECT_EQ(TrimSpace("\u3000 民族类型\u00a0\r\n"), "民族类型");
    EXPECT_EQ(TrimSpace(" a b "), "a b");
    EXPECT_EQ(TrimSpace(" \t"), "");
}

}  // namespace
}  // namespace corvex
