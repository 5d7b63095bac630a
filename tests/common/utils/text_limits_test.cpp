/*
 * Pins the cell limit of 32767 UTF-16 units with texts built on both sides of it. The yes-or-no
 * check and the check that returns an error run on the same texts and must agree, and the cutting
 * function is judged by what it leaves of longer texts.
 */
#include "common/utils/text_limits.h"

#include <gtest/gtest.h>

namespace corvex {
namespace {

const std::string kHan = "\xE6\xB1\x89";          // one character of the basic plane, three bytes
const std::string kSmile = "\xF0\x9F\x98\x80";    // beyond it: two units in a spreadsheet

std::string times(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

TEST(TextLimits, CountsAsASpreadsheetDoes) {
    struct Case {
        std::string what, text;
        bool fits;
    };
    // Characters beyond the basic plane cost two units: 2 * 16383 + 1 = 32767 fits, 2 * 16384 =
    // 32768 does not.
    const Case cases[] = {
        {"empty", "", true},
        {"32767 letters", std::string(32767, 'a'), true},
        {"32768 letters", std::string(32768, 'a'), false},
        {"32767 Han characters", times(kHan, 32767), true},
        {"32768 Han characters", times(kHan, 32768), false},
        {"16383 beyond the plane and a letter", times(kSmile, 16383) + "a", true},
        {"16384 beyond the plane", times(kSmile, 16384), false},
        {"ten megabytes", std::string(10 << 20, 'a'), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitsInCell(c.text), c.fits) << c.what;
        Status st = CheckCellText({{"简称", "ok"}, {"名称", c.text}});
        EXPECT_EQ(st.ok(), c.fits) << c.what;
        // The first pair fits, so the message has to carry the second label.
        if (!c.fits) EXPECT_EQ(st.message(), "名称不能超过32767个字符");
    }
}

TEST(TextLimits, CutsAtACharacterBoundary) {
    EXPECT_EQ(CutToCell("short"), "short");
    EXPECT_EQ(CutToCell(std::string(40000, 'a')).size(), 32767u);
    // The character that would cross the limit goes whole.
    const std::string cut = CutToCell(std::string(32766, 'a') + kSmile + "b");
    // The b alone would still fit, but a cut keeps a prefix and skips nothing.
    EXPECT_EQ(cut, std::string(32766, 'a'));
    EXPECT_TRUE(FitsInCell(CutToCell(times(kHan, 40000))));
    EXPECT_EQ(CutToCell(times(kHan, 40000)).size(), 32767u * 3);
}

}  // namespace
}  // namespace corvex
