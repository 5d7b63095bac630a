#pragma once
// Password hashing: bcrypt at cost 10 in the standard 60-character "$2a$" form.
#include <string>

#include "framework/result/result.h"

namespace corvex::password {

// The hash of text, or the hasher's error; texts over 72 bytes are refused,
// never cut.
Result<std::string> Generate(const std::string& text);

// True when text matches hash. An empty or malformed hash never matches.
bool Verify(const std::string& hash, const std::string& text);

}  // namespace corvex::password
