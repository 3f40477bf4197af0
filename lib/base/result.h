// What a call that can fail gives back: its value, or why there is none. One way to report a
// failure, instead of sentinels, a bool beside an out-string, or errno read afterwards.
#pragma once

#include <string>
#include <system_error>
#include <utility>
#include <variant>

namespace pellam {

// Why a call failed, in words fit for a message ("No such file or directory").
struct Error {
    std::string reason;
};

// The reason the system gives for an errno value. Safe from any thread, unlike strerror.
inline Error SystemError(int code) {
    return Error{std::generic_category().message(code)};
}

// Marks a value as the failure of a Result, so that a Result<E, E> stays unambiguous.
template <typename E>
struct Failure {
    E error;
};
template <typename E>
Failure(E) -> Failure<E>;

inline Failure<Error> Fail(std::string reason) {
    return Failure<Error>{Error{std::move(reason)}};
}

template <typename T, typename E = Error>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    template <typename F>
    Result(Failure<F> failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only after ok() said so.
    const T& value() const& { return std::get<0>(state_); }
    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    // Only after ok() said no.
    const E& error() const { return std::get<1>(state_); }

private:
    std::variant<T, E> state_;
};

// A call that gives nothing but can fail.
template <typename E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    template <typename F>
    Result(Failure<F> failure) : error_(std::move(failure.error)), ok_(false) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const E& error() const { return error_; }

private:
    E error_{};
    bool ok_ = true;
};

}  // namespace pellam
