// Outcome types of the verifier: every step either hands its value on or
// stops the run with a failure text, which main prints once after "FAIL: ".
#pragma once

#include <string>
#include <variant>

namespace quorvel {

// Why a run failed, without the "FAIL: " prefix and without a line end.
struct Failure {
  std::string text;
  friend bool operator==(Failure const&, Failure const&) = default;
};

// The success line of the census, without a line end.
struct Pass {
  std::string text;
  friend bool operator==(Pass const&, Pass const&) = default;
};

template <typename T> using OrFailure = std::variant<T, Failure>;

} // namespace quorvel
