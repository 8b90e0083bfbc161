#pragma once
// The one rule for failures in the normal course of a run: an operation gives its value or the
// reason it failed. A reason from the system is the system's error text; `error` keeps the
// system's error number for the callers that treat one case apart (a rename across file
// systems). A failure that ends the run is no Result: it goes through the clean-up (endrun).
#include <optional>
#include <string>
#include <utility>
#include <variant>

struct Failure {
    std::string reason;
    int error = 0; // the system's error number; 0 for a reason of the program's own
};

// The failure that the system's error number `error` (errno when not given) stands for.
Failure systemfailure();
Failure systemfailure(int error);
// True for the failure of a rename whose source and target lie on different file systems.
bool crossdevice(const Failure &failure);

template <typename T> class Result {
  public:
    Result(T value) : held(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : held(std::in_place_index<1>, std::move(failure)) {}
    explicit operator bool() const { return held.index() == 0; }
    const T &operator*() const { return std::get<0>(held); }
    T &operator*() { return std::get<0>(held); }
    const T *operator->() const { return &std::get<0>(held); }
    const Failure &failure() const { return std::get<1>(held); }

  private:
    std::variant<T, Failure> held;
};

template <> class Result<void> {
  public:
    Result() = default;
    Result(Failure failure) : failed(std::move(failure)) {}
    explicit operator bool() const { return !failed; }
    const Failure &failure() const { return *failed; }

  private:
    std::optional<Failure> failed;
};

// The Result of an operation that did what it was asked.
inline Result<void> succeeded() {
    return {};
}
