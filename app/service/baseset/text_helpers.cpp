/*
 * Turns loosely written text into integers and trimmed strings. ParseIdList cuts a comma list,
 * trims the items and hands them to ParseDecimalInt, dropping what does not parse instead of
 * failing. TrimSpaceView returns a view into the caller's text, which must outlive it, while
 * TrimSpace makes a copy.
 */
#include "app/service/baseset/text_helpers.h"

#include <charconv>

namespace corvex {

std::optional<int64_t> ParseDecimalInt(std::string_view text) {
    const char* b = text.data();
    const char* e = b + text.size();
    // std::from_chars takes a leading minus but no plus, so the plus is skipped by hand. Without
    // the second test "+-5" would read as -5.
    if (b != e && *b == '+') {
        ++b;
        if (b == e || *b == '-') return std::nullopt;
    }
    int64_t v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    // Stopping before the end refuses "12a"; empty text and values outside int64_t come back as an
    // error code.
    if (ec != std::errc() || p != e) return std::nullopt;
    return v;
}

std::string_view TrimSpaceView(std::string_view s) {
    // Unicode White_Space beyond ASCII, as UTF-8: two bytes led by C2, three led by E1, E2 or E3.
    static constexpr std::string_view blanks[] = {
        "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
        "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
        "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
        "\xE3\x80\x80"};
    auto isAscii = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    auto mayLead = [](unsigned char c) { return c == 0xC2 || c == 0xE1 || c == 0xE2 || c == 0xE3; };
    auto blankAt = [&](std::string_view t) -> size_t {
        for (auto u : blanks)
            if (t.substr(0, u.size()) == u) return u.size();
        return 0;
    };
    auto leading = [&](std::string_view t) -> size_t {
        unsigned char c = static_cast<unsigned char>(t.front());
        if (isAscii(c)) return 1;
        return mayLead(c) ? blankAt(t) : 0;
    };
    auto trailing = [&](std::string_view t) -> size_t {
        if (isAscii(static_cast<unsigned char>(t.back()))) return 1;
        // In valid UTF-8 these lead bytes never occur inside a character, so a match cannot be the
        // tail of a longer one.
        for (size_t n : {size_t{2}, size_t{3}}) {
            if (t.size() < n || !mayLead(static_cast<unsigned char>(t[t.size() - n]))) continue;
            if (blankAt(t.substr(t.size() - n)) == n) return n;
        }
        return 0;
    };
    while (!s.empty()) {
        size_t n = leading(s);
        if (!n) break;
        s.remove_prefix(n);
    }
    while (!s.empty()) {
        size_t n = trailing(s);
        if (!n) break;
        s.remove_suffix(n);
    }
    return s;
}

std::string TrimSpace(std::string_view s) { return std::string(TrimSpaceView(s)); }

std::vector<int64_t> ParseIdList(std::string_view text, bool positiveOnly) {
    std::vector<int64_t> ids;
    size_t start = 0;
    // Equality is allowed so that the empty item after a last comma, as in "5,", is still visited;
    // it does not parse and adds nothing.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string_view item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // "3, x,-4,,7" gives 3, -4, 7, or 3, 7 with positiveOnly. Repeated ids are kept.
        if (auto id = ParseDecimalInt(TrimSpace(item)); id && (!positiveOnly || *id > 0)) ids.push_back(*id);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return ids;
}

}  // namespace corvex
