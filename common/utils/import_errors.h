#pragma once
// The row errors of a workbook import. Every error is counted, but only the
// first ones are kept for the answer: a sheet of a million bad rows answers a
// short message, not one line per row.
#include <cstddef>
#include <string>
#include <vector>

namespace corvex {

class ImportErrors {
public:
    static constexpr size_t kMaxListed = 100;

    void Add(std::string text);
    size_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    // The kept errors numbered from 1, each as its number, "、", itemPrefix and
    // the text, joined by "<br/>"; a last line tells how many were left out.
    std::string Joined(const std::string& itemPrefix = "") const;
    // The same without numbers: the kept errors joined by "<br/>", and that last line.
    std::string Lines() const;

private:
    std::string join(bool numbered, const std::string& itemPrefix) const;

    std::vector<std::string> listed_;
    size_t count_ = 0;
};

}  // namespace corvex
