#pragma once
// The longest text a workbook cell holds. Texts that enter the program (names,
// remarks, captions) are refused beyond it where they enter: once stored,
// every later export of them would fail.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "framework/result/result.h"

namespace corvex {

// Counted as a spreadsheet counts: UTF-16 units, so a character beyond the
// basic plane counts twice.
inline constexpr size_t kMaxCellChars = 32767;

bool FitsInCell(std::string_view text);

// A text and what it is, in the words of the refusal.
struct NamedText {
    std::string_view what;
    std::string_view text;
};

// The refusal of the first text that does not fit, "<what>不能超过32767个字符";
// nothing when all of them fit.
Status CheckCellText(std::initializer_list<NamedText> texts);

struct RecordDef;

// The refusal of the first text field of rec (a record of def, embedded records
// included) that does not fit, named by caption(JSON key); fields whose key
// skip names are left out (a picture sent as data, replaced before it is kept).
Status CheckRecordTexts(const RecordDef& def, const void* rec,
                        const std::function<std::string(const std::string& key)>& caption,
                        std::initializer_list<std::string_view> skip = {});

// The text cut to what a cell holds, at a character boundary (for texts the
// program writes itself, such as log titles made of many names).
std::string CutToCell(std::string text);

}  // namespace corvex
