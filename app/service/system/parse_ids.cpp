/*
 * Turns id texts into integers in two manners: parseIds and parseIntList skip an item they cannot
 * read, while parseStringToIntSlice stops at the first one and returns its error. Both rest on
 * readInteger; parseInteger wraps it and drops the reason. Negative numbers and repeats pass
 * through, and distinctIds removes the repeats for callers that need it.
 */
#include "app/service/system/parse_ids.h"

#include <algorithm>
#include <charconv>

namespace corvex {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Same refusals as parseInteger, with the reason.
Result<int64_t> readInteger(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
    bool allDigits = !digits.empty();
    for (char c : digits)
        if (c < '0' || c > '9') allDigits = false;
    // Empty text and a lone sign end here too, so text[0] below exists.
    if (!allDigits) return Error("parsing \"" + std::string(text) + "\": invalid syntax");
    int64_t value = 0;
    // from_chars accepts a leading minus but no plus, so "+5" is handed over as "5".
    std::string_view signedText = text[0] == '+' ? text.substr(1) : text;
    auto [end, ec] = std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
    // Only digits after the sign are left by now, so a failure means the number does not fit
    // int64_t.
    if (ec != std::errc() || end != signedText.data() + signedText.size())
        return Error("parsing \"" + std::string(text) + "\": value out of range");
    return value;
}

}  // namespace

std::string_view trimBlank(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<int64_t> parseInteger(std::string_view text) {
    auto r = readInteger(text);
    if (!r) return std::nullopt;
    return *r;
}

std::vector<int64_t> parseIds(std::string_view text) {
    std::vector<int64_t> ids;
    size_t start = 0;
    // With <= the empty item after a trailing comma is still visited and skipped: "3, x,7," gives
    // 3 and 7.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string_view item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (auto id = parseInteger(trimBlank(item))) ids.push_back(*id);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return ids;
}

std::vector<int64_t> parseIntList(std::string_view text) {
    while (!text.empty() && text.front() == '/') text.remove_prefix(1);
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    // Only the outer slashes are gone: "/3,4/" gives 3 and 4, while "3/4" is one unreadable item
    // and gives nothing.
    return parseIds(text);
}

Result<std::vector<int64_t>> parseStringToIntSlice(std::string_view text, char sep) {
    std::vector<int64_t> ids;
    if (text.empty()) return ids;
    size_t start = 0;
    while (start <= text.size()) {
        size_t next = text.find(sep, start);
        std::string_view item =
            trimBlank(text.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start));
        if (!item.empty()) {
            // An error discards the ids read so far: "1,,2" gives 1 and 2, but "1,x" gives only
            // the error for x.
            auto id = readInteger(item);
            if (!id) return id.error();
            ids.push_back(*id);
        }
        if (next == std::string_view::npos) break;
        start = next + 1;
    }
    return ids;
}

std::vector<int64_t> distinctIds(const std::vector<int64_t>& ids) {
    std::vector<int64_t> out;
    // Searches the output for each id, which suits short lists; 5, 3, 5 gives 5, 3.
    for (int64_t id : ids)
        if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    return out;
}

}  // namespace corvex
