#include "common/utils/text_limits.h"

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
        if (units + add > kMaxCellChars) return i;
        units += add;
    }
    return text.size();
}

}  // namespace

bool FitsInCell(std::string_view text) { return fittingBytes(text) == text.size(); }

std::string CellTextTooLong(const std::string& what) {
    return what + "不能超过" + std::to_string(kMaxCellChars) + "个字符";
}

Status CheckCellText(const std::string& what, std::string_view text) {
    if (FitsInCell(text)) return {};
    return Error(CellTextTooLong(what));
}

std::string CutToCell(std::string text) {
    text.resize(fittingBytes(text));
    return text;
}

}  // namespace corvex
