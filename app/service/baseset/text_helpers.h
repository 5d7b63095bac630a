#pragma once
// Reading the small texts of the base-settings routes: ids in path segments
// and selection lists, and cell texts of the imports.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvex {

// A whole decimal integer with an optional sign; none for anything else.
std::optional<int64_t> ParseDecimalInt(std::string_view text);

// The text without the white space around it, Unicode blanks included.
std::string TrimSpace(std::string_view text);
std::string_view TrimSpaceView(std::string_view text);

// Splits on ",", trims each item and keeps, in order, those that read as
// integers (only those above 0 when positiveOnly).
std::vector<int64_t> ParseIdList(std::string_view text, bool positiveOnly);

}  // namespace corvex
