#pragma once
// Readers of the id texts that routes and lists take from the page.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result/result.h"

namespace corvex {

// The text without surrounding blanks.
std::string_view trimBlank(std::string_view text);

// A whole decimal number with an optional sign, nothing else around it.
std::optional<int64_t> parseInteger(std::string_view text);

// Split on ",", items trimmed, the whole numbers kept in order, the rest skipped.
std::vector<int64_t> parseIds(std::string_view text);

// The id segment of a delete route: parseIds after "/" is trimmed from both ends.
std::vector<int64_t> parseIntList(std::string_view text);

// The ids in their order, each only at its first place.
std::vector<int64_t> distinctIds(const std::vector<int64_t>& ids);

// Split on sep, items trimmed, empty items skipped; the first item that is no
// whole number fails the whole text with the integer reader's error.
Result<std::vector<int64_t>> parseStringToIntSlice(std::string_view text, char sep);

}  // namespace corvex
