#pragma once
// How a route reads its body. A strict body refuses what does not decode, an
// empty one included, with the decoder's text; a lenient one keeps the fields
// that did decode and leaves the rest empty.
#include <string>

#include "framework/dal/record.h"

namespace corvex {

// Fails, as the decoder does for no input, when the body holds only blanks.
Status requireBody(const std::string& body);

template <typename T>
Result<T> decodeStrict(const std::string& body) {
    T rec{};
    if (Status st = requireBody(body); !st.ok()) return st.error();
    if (Status st = DecodeBody(body, rec); !st.ok()) return st.error();
    return rec;
}

template <typename T>
T decodeLenient(const std::string& body) {
    T rec{};
    DecodeBody(body, rec).ok();
    return rec;
}

}  // namespace corvex
