#pragma once
// Files cross the bridge as Base64 text: standard alphabet with padding.
#include <string>

#include "framework/result/result.h"

namespace corvex {

std::string EncodeBase64(const std::string& bytes);

// Line breaks are ignored; any other character outside the alphabet fails
// with "illegal base64 data at input byte N".
Result<std::string> DecodeBase64(const std::string& text);

}  // namespace corvex
