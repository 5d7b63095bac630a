/*
 * Reads dates out of import cells, recognises digit-only text, and pads, joins and recases
 * strings. The date reader tries the table of layouts from the top and falls back to an Excel
 * serial number only when asked and when no layout matched, so the table's order decides how
 * ambiguous text is read. The digit test decodes one UTF-8 character at a time and looks it up in
 * a sorted range table; malformed bytes make the text non-numeric rather than raising an error.
 */
#include "common/utils/value_helpers.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <system_error>

namespace corvex {
namespace {

// The import date forms, in the order they are tried. Forms that do not start
// with the four-digit year read month first with "-" and day first with "/".
constexpr std::string_view kImportDateForms[] = {
    "YYYY-MM-DD",
    "YYYY-M-D",
    "YYYY/MM/DD",
    "YYYY/M/D",
    "YYYY年M月D日",
    "YYYY-MM-DD H:mm:ss",
    "YYYY-M-D H:mm:ss",
    "MM-DD-YY",
    "M-D-YY",
    "DD/MM/YYYY",
    "D/M/YYYY",
    "DD/MM/YY",
    "D/M/YY",
    "YYYY-MM-DD H:mm",
    "YYYY-M-D H:mm",
    "MM-DD-YY H:mm",
    "M-D-YY H:mm",
    "DD/MM/YYYY H:mm",
    "D/M/YYYY H:mm",
    "DD/MM/YY H:mm",
    "D/M/YY H:mm",
};
// Callers pick a prefix of the table by number, so a new form must be added where it keeps the
// meaning of those prefixes, and the count in the header must follow.
static_assert(std::size(kImportDateForms) == kImportDateFormCount);

// Excel counts days from 1899-12-30 (its day 1 is 1899-12-31).
constexpr int kSerialBaseYear = 1899, kSerialBaseMonth = 12, kSerialBaseDay = 30;
constexpr double kSerialLimit = 100000;

// A whole-text decimal number: optional sign, digits with an optional point,
// optional exponent. No blanks, no hexadecimal.
std::optional<double> readDecimal(std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes a leading minus but no plus, so the plus is stripped here; the next test
    // keeps "+-5" from then being read as -5.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && (*begin == '+' || *begin == '-')) return std::nullopt;
    }
    if (begin == end) return std::nullopt;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, v, std::chars_format::general);
    // Stopping short of the end means trailing characters, so "12 " and "12abc" are refused as a
    // whole.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

// Unicode 15.0 decimal digits (Nd) above U+00FF, sorted: each range is one
// script's zero to nine, except the five sets of mathematical digits.
struct CodeRange {
    char32_t first, last;
};
constexpr CodeRange kDecimalDigits[] = {
    {0x0660, 0x0669},   {0x06F0, 0x06F9},   {0x07C0, 0x07C9},   {0x0966, 0x096F},
    {0x09E6, 0x09EF},   {0x0A66, 0x0A6F},   {0x0AE6, 0x0AEF},   {0x0B66, 0x0B6F},
    {0x0BE6, 0x0BEF},   {0x0C66, 0x0C6F},   {0x0CE6, 0x0CEF},   {0x0D66, 0x0D6F},
    {0x0DE6, 0x0DEF},   {0x0E50, 0x0E59},   {0x0ED0, 0x0ED9},   {0x0F20, 0x0F29},
    {0x1040, 0x1049},   {0x1090, 0x1099},   {0x17E0, 0x17E9},   {0x1810, 0x1819},
    {0x1946, 0x194F},   {0x19D0, 0x19D9},   {0x1A80, 0x1A89},   {0x1A90, 0x1A99},
    {0x1B50, 0x1B59},   {0x1BB0, 0x1BB9},   {0x1C40, 0x1C49},   {0x1C50, 0x1C59},
    {0xA620, 0xA629},   {0xA8D0, 0xA8D9},   {0xA900, 0xA909},   {0xA9D0, 0xA9D9},
    {0xA9F0, 0xA9F9},   {0xAA50, 0xAA59},   {0xABF0, 0xABF9},   {0xFF10, 0xFF19},
    {0x104A0, 0x104A9}, {0x10D30, 0x10D39}, {0x11066, 0x1106F}, {0x110F0, 0x110F9},
    {0x11136, 0x1113F}, {0x111D0, 0x111D9}, {0x112F0, 0x112F9}, {0x11450, 0x11459},
    {0x114D0, 0x114D9}, {0x11650, 0x11659}, {0x116C0, 0x116C9}, {0x11730, 0x11739},
    {0x118E0, 0x118E9}, {0x11950, 0x11959}, {0x11C50, 0x11C59}, {0x11D50, 0x11D59},
    {0x11DA0, 0x11DA9}, {0x11F50, 0x11F59}, {0x16A60, 0x16A69}, {0x16AC0, 0x16AC9},
    {0x16B50, 0x16B59}, {0x1D7CE, 0x1D7FF}, {0x1E140, 0x1E149}, {0x1E2F0, 0x1E2F9},
    {0x1E4F0, 0x1E4F9}, {0x1E950, 0x1E959}, {0x1FBF0, 0x1FBF9},
};

// Latin-1 is settled without the table, so superscripts such as U+00B2 do not count as digits.
bool isDecimalDigit(char32_t c) {
    if (c <= 0xFF) return c >= U'0' && c <= U'9';
    for (const CodeRange& r : kDecimalDigits) {
        // A code point below this range lies in a gap, since the earlier ranges ended before it;
        // this early exit fails if the table loses its order.
        if (c < r.first) return false;  // the table is sorted
        if (c <= r.last) return true;
    }
    return false;
}

// Decodes one UTF-8 character at pos; nullopt for a malformed sequence.
std::optional<char32_t> nextCodePoint(std::string_view s, size_t& pos) {
    // The caller must pass pos below the size of s. On success pos moves past the character; on
    // failure it stays where it was.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    size_t len;
    char32_t cp;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        cp = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // Checked before any continuation byte is read, so a sequence cut off by the end of the text
    // is not read past it.
    if (pos + len > s.size()) return std::nullopt;
    for (size_t i = 1; i < len; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are malformed.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        return std::nullopt;
    }
    pos += len;
    return cp;
}

std::string repeat(std::string_view s, size_t times) {
    std::string out;
    out.reserve(s.size() * times);
    for (size_t i = 0; i < times; ++i) out += s;
    return out;
}

}  // namespace

std::optional<TimeValue> ParseDate(std::string_view text) { return ParseDate(text, kImportDateFormCount, true); }

// Layouts are tried strictly in table order: "01/02/2024" matches no year-first form and is read
// day first, as 1 February. A count above the table's size is capped by the loop.
std::optional<TimeValue> ParseDate(std::string_view text, size_t forms, bool serialNumbers) {
    for (size_t i = 0; i < forms && i < kImportDateFormCount; ++i) {
        if (auto t = parseTimeLayout(text, kImportDateForms[i])) return t;
    }
    if (!serialNumbers) return std::nullopt;
    const auto v = readDecimal(text);
    // The negated range also turns away NaN, which from_chars can produce and which fails both
    // comparisons. A value such as 0.5 passes and becomes day 0, 1899-12-30.
    if (!v || !(*v > 0 && *v < kSerialLimit)) return std::nullopt;
    // Whole calendar days from local midnight, so the result is a local midnight too.
    return TimeValue::FromLocal(kSerialBaseYear, kSerialBaseMonth,
                                kSerialBaseDay + static_cast<int>(*v));
}

std::string toCamelCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('_', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view piece = text.substr(start, end - start);
        // Leading, trailing and doubled underscores give empty pieces, which add nothing:
        // "_user__name" becomes "UserName".
        if (!piece.empty()) {
            const char first = piece.front();
            out += (first >= 'a' && first <= 'z') ? static_cast<char>(first - 'a' + 'A') : first;
            out.append(piece.substr(1));
        }
        // When the last piece ends at the text's end, this moves start one past the size and ends
        // the loop.
        start = end + 1;
    }
    return out;
}

bool IsNumeric(std::string_view text) {
    if (text.empty()) return false;
    for (size_t pos = 0; pos < text.size();) {
        const auto cp = nextCodePoint(text, pos);
        if (!cp || !isDecimalDigit(*cp)) return false;
    }
    return true;
}

// A zero or negative n counts as width 0, which gives an empty result. Otherwise Padl("7", 3, "0")
// gives "007" and Padl("12345", 3, "0") gives "345".
std::string Padl(std::string_view text, int n, std::string_view pad) {
    const size_t width = n > 0 ? static_cast<size_t>(n) : 0;
    if (text.size() > width) return std::string(text.substr(text.size() - width));
    // One copy of pad is added for each missing byte, so the width comes out as n when pad is a
    // single byte.
    return repeat(pad, width - text.size()) + std::string(text);
}

std::string JoinTexts(const std::vector<std::string>& items, std::string_view sep) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += sep;
        out += items[i];
    }
    return out;
}

}  // namespace corvex
