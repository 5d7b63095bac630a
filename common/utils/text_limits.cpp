/*
 * Measures UTF-8 text in the UTF-16 units a spreadsheet counts, and refuses or shortens what
 * exceeds one cell. One scan finds the longest fitting prefix; a text fits when that prefix is the
 * whole text, and the cutter keeps just the prefix. The record check walks the field table, going
 * into embedded records, and leaves the wording of a refusal to the list check.
 */
#include "common/utils/text_limits.h"

#include <algorithm>

#include "framework/dal/record.h"

namespace corvex {

namespace {

// Bytes of the longest prefix that fits in a cell; the whole size when all of it does.
size_t fittingBytes(std::string_view text) {
    if (text.size() <= kMaxCellChars) return text.size();  // never more units than bytes
    size_t units = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        const size_t add = c >= 0xF0 ? 2 : 1;
        // Stopping at i, the lead byte, keeps the character whole: after 32766 ASCII letters a
        // four-byte character would make 32768 units, so the result is 32766.
        if (units + add > kMaxCellChars) return i;
        units += add;
    }
    return text.size();
}

}  // namespace

bool FitsInCell(std::string_view text) { return fittingBytes(text) == text.size(); }

Status CheckCellText(std::initializer_list<NamedText> texts) {
    for (const auto& t : texts)
        if (!FitsInCell(t.text)) return Error(std::string(t.what) + "不能超过" + std::to_string(kMaxCellChars) + "个字符");
    return {};
}

Status CheckRecordTexts(const RecordDef& def, const void* rec,
                        const std::function<std::string(const std::string& key)>& caption,
                        std::initializer_list<std::string_view> skip) {
    for (const auto& f : def.fields) {
        if (f.kind == FieldKind::Embedded) {
            if (Status st = CheckRecordTexts(*f.embedded, f.member(const_cast<void*>(rec)), caption, skip); !st)
                return st;
            continue;
        }
        if (f.kind != FieldKind::Text || f.json.empty()) continue;
        if (std::find(skip.begin(), skip.end(), f.json) != skip.end()) continue;
        const auto* text = static_cast<const std::string*>(f.member(const_cast<void*>(rec)));
        if (!FitsInCell(*text)) return CheckCellText({{caption(f.json), *text}});
    }
    return {};
}

std::string CutToCell(std::string text) {
    text.resize(fittingBytes(text));
    return text;
}

}  // namespace corvex
