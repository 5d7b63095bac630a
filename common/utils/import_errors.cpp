/*
 * Keeps error texts up to a limit while counting them all, and joins the kept ones for display.
 */
#include "common/utils/import_errors.h"

namespace corvex {

void ImportErrors::Add(std::string text) {
    if (listed_.size() < kMaxListed) listed_.push_back(std::move(text));
    ++count_;
}

std::string ImportErrors::Joined(const std::string& itemPrefix) const { return join(true, itemPrefix); }

std::string ImportErrors::Lines() const { return join(false, ""); }

std::string ImportErrors::join(bool numbered, const std::string& itemPrefix) const {
    std::string out;
    for (size_t i = 0; i < listed_.size(); ++i) {
        if (i) out += "<br/>";
        if (numbered) out += std::to_string(i + 1) + "、";
        out += itemPrefix + listed_[i];
    }
    // With 130 errors added, 100 are listed and this line reports 30; with exactly 100 it is left
    // out.
    if (count_ > listed_.size())
        out += "<br/>……另有 " + std::to_string(count_ - listed_.size()) + " 条错误未列出";
    return out;
}

}  // namespace corvex
