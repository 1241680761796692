// A field everyone may read and only its owning class may write: it reads as its value
// (`track->workTime * 2.0f`), and assignment is private to Owner.
#pragma once

#include <utility>

namespace fizz {

template <class T, class Owner>
class ReadOnly {
public:
    ReadOnly() = default;
    operator const T&() const { return value_; }
    const T& get() const { return value_; }

private:
    friend Owner;
    explicit ReadOnly(T value) : value_(std::move(value)) {}
    ReadOnly& operator=(T value) {
        value_ = std::move(value);
        return *this;
    }
    T value_{};
};

}  // namespace fizz
