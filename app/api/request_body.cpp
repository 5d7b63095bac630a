/*
 * Tells a blank request body from one that is worth decoding.
 */
#include "app/api/request_body.h"

namespace corvex {

Status requireBody(const std::string& body) {
    if (body.find_first_not_of(" \t\r\n") != std::string::npos) return {};
    return Error("unexpected end of JSON input");
}

}  // namespace corvex
