#include "app/service/baseset/text_helpers.h"

#include <charconv>

namespace corvex {

std::optional<int64_t> ParseDecimalInt(std::string_view text) {
    const char* b = text.data();
    const char* e = b + text.size();
    if (b != e && *b == '+') {
        ++b;
        if (b == e || *b == '-') return std::nullopt;
    }
    int64_t v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p != e) return std::nullopt;
    return v;
}

std::string TrimSpace(std::string_view s) {
    // Unicode White_Space beyond ASCII, as UTF-8.
    static constexpr std::string_view blanks[] = {
        "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
        "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
        "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
        "\xE3\x80\x80"};
    auto leading = [&](std::string_view t) -> size_t {
        unsigned char c = static_cast<unsigned char>(t.front());
        if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
        for (auto u : blanks)
            if (t.substr(0, u.size()) == u) return u.size();
        return 0;
    };
    auto trailing = [&](std::string_view t) -> size_t {
        unsigned char c = static_cast<unsigned char>(t.back());
        if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
        for (auto u : blanks)
            if (t.size() >= u.size() && t.substr(t.size() - u.size()) == u) return u.size();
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
    return std::string(s);
}

std::vector<int64_t> ParseIdList(std::string_view text, bool positiveOnly) {
    std::vector<int64_t> ids;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string_view item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (auto id = ParseDecimalInt(TrimSpace(item)); id && (!positiveOnly || *id > 0)) ids.push_back(*id);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return ids;
}

}  // namespace corvex
