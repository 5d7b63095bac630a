/*
 * Carries success or failure as return values instead of exceptions. Status holds an optional
 * Error, where empty means success; Result holds either a value or an Error. Implicit constructors
 * let a function return a plain value, an Error or a failed Status directly, and callers test ok()
 * before reading either side.
 */
#pragma once
// Failures travel as values: a service returns a Status or a Result<T>, and the
// request layer turns the error text into {code 500, msg}.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace corvex {

enum class ErrorKind { General, NotFound };

struct Error {
    std::string message;
    ErrorKind kind = ErrorKind::General;

    Error() = default;
    Error(std::string msg, ErrorKind k = ErrorKind::General) : message(std::move(msg)), kind(k) {}
    // kind stays General even if the text equals kRecordNotFound; IsNotFound looks at kind alone,
    // so use NotFoundError for that case.
    Error(const char* msg) : message(msg) {}

    bool IsNotFound() const { return kind == ErrorKind::NotFound; }
};

inline const char* const kRecordNotFound = "record not found";
inline Error NotFoundError() { return Error(kRecordNotFound, ErrorKind::NotFound); }

// Success, or one error.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error e) : error_(std::move(e)) {}
    Status(const char* msg) : error_(Error(msg)) {}
    Status(std::string msg) : error_(Error(std::move(msg))) {}

    static Status Ok() { return {}; }
    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    // Valid only after a failure: on success the optional is empty and dereferencing it is
    // undefined. The same holds for message().
    const Error& error() const { return *error_; }
    const std::string& message() const { return error_->message; }
    bool IsNotFound() const { return error_ && error_->IsNotFound(); }

private:
    std::optional<Error> error_;
};

// A value, or one error.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error e) : v_(std::move(e)) {}
    // Passes a failure on from a Status. A successful Status has no T to offer, so it turns into
    // an error rather than a Result without a value.
    Result(Status s) : v_(s.ok() ? Error("internal: empty status") : s.error()) {}

    bool ok() const { return std::holds_alternative<T>(v_); }
    explicit operator bool() const { return ok(); }
    // Throws std::bad_variant_access when an error is held; error() does the same when a value is
    // held.
    T& value() & { return std::get<T>(v_); }
    const T& value() const& { return std::get<T>(v_); }
    // On a temporary or moved Result the value can be moved out, which also allows move-only
    // types.
    T&& value() && { return std::get<T>(std::move(v_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<Error>(v_); }
    const std::string& message() const { return error().message; }
    bool IsNotFound() const { return !ok() && error().IsNotFound(); }
    Status status() const { return ok() ? Status() : Status(error()); }
    T value_or(T fallback) const { return ok() ? value() : fallback; }

private:
    std::variant<T, Error> v_;
};

}  // namespace corvex
