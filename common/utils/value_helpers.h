#pragma once
// Small value helpers shared by the record modules: the import date reader,
// field-key casing and the employee-number helpers.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/datetime/datetime.h"

namespace corvex {

// The number of text forms of the import date reader.
inline constexpr size_t kImportDateFormCount = 21;

// Reads a date cell of an Excel import: the fixed text forms in order (local
// time, whole text, not trimmed), then an Excel serial day number 0 < v < 100000
// counted from local midnight of 1899-12-30 (fraction dropped). None otherwise.
std::optional<TimeValue> ParseDate(std::string_view text);
// The same with only the first `forms` text forms: the personnel import reads
// the first five and no serial numbers, the record imports' date check the
// first thirteen and serial numbers.
std::optional<TimeValue> ParseDate(std::string_view text, size_t forms, bool serialNumbers);

// "user_name" -> "UserName": pieces between "_" with an upper-case first ASCII letter.
std::string toCamelCase(std::string_view text);

// True for a non-empty UTF-8 text made only of decimal digits: 0-9, and above
// U+00FF the decimal digits of any script (such as full-width ０-９).
bool IsNumeric(std::string_view text);

// The items joined by sep.
std::string JoinTexts(const std::vector<std::string>& items, std::string_view sep);

// Left-pads text with pad to n bytes; a longer text keeps its last n bytes.
std::string Padl(std::string_view text, int n, std::string_view pad);
inline std::string Padl(std::string_view text, int n, char pad) {
    return Padl(text, n, std::string_view(&pad, 1));
}

}  // namespace corvex
