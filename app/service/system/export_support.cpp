#include "app/service/system/export_support.h"

#include <chrono>
#include <cstring>

#include <sodium.h>

namespace corvex {

std::string ExportTimeText(const TimeValue& t) { return t.IsZero() ? "0001-01-01 00:00:00" : t.DatetimeText(); }

std::string MillisFileName(const std::string& prefix) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    return prefix + std::to_string(ms.count());
}

std::string EncodeBase64(const std::string& bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

}  // namespace corvex
