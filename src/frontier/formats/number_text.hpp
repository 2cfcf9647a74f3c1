#pragma once

#include <gmpxx.h>

#include <string>
#include <variant>

namespace frontier {

// The most decimal digits a number typed on the command line may have.
inline constexpr unsigned long most_typed_digits = 20000;

// A whole number as people write large bounds: decimal digits, AeB (A·10^B,
// A with an optional decimal point when the value is whole), A^B, and sums
// and differences of these ("10^100", "1e60", "2^200+1", "10^12-1"), in
// exact integers; or why the text is not one (not of the form, not whole,
// negative, or more than most_typed_digits digits).
std::variant<mpz_class, std::string> read_number_text(std::string const& text);

} // namespace frontier
