#pragma once

#include "known_cutoffs.hpp"

#include <gmpxx.h>

#include <string>
#include <variant>

namespace frontier {

// The most decimal digits a number typed on the command line may have.
inline constexpr unsigned long most_typed_digits = 20000;

// A whole number as people write large bounds: decimal digits, AeB (A·10^B,
// A with an optional decimal point when the value is whole; also written
// A·10^B or A*10^B, as a line of text shows a short number), A^B, and sums
// and differences of these ("10^100", "1e60", "2^200+1", "10^12-1"), in
// exact integers; or why the text is not one (not of the form, not whole,
// negative, or more than most_typed_digits digits).
std::variant<mpz_class, std::string> read_number_text(std::string const& text);

// The same, and past most_typed_digits digits sums and differences whose
// terms may be powers of ten: 10^E or M·10^E (also M*10^E, MeE), M with an
// optional decimal point, E digits or a number in parentheses, such as
// 10^(10^6), up to 10^most_scaled_exponent. A term's exponent ends with its
// digits or its parenthesis, so 2·10^200505154-1 is two terms. Kept exactly
// as mantissa·10^exponent + offset, the powers summed at their least
// exponent (when they lie within twice most_typed_digits places of each
// other) and the other terms in the offset.
inline constexpr long most_scaled_exponent = 1000000000000000; // 10^15
std::variant<ScaledNumber, std::string> read_scaled_number_text(std::string const& text);

// The same, and towers of tens past 10^(10^15): 10^(X) with X any text this
// reads ("10^(10^(10^3))", "10^(1.5·10^20)"), kept as a tower over a scaled
// number.
std::variant<Tower, std::string> read_tower_text(std::string const& text);

// A tower as a line of text shows it: "10^E", "10^(1.072·10^107)",
// "10^(10^(4.2·10^40))", the top cut as short_number cuts (a lower end stays
// one); exact_tower_text with every digit of the top, as the reader reads it.
std::string tower_text(Tower const& t);
std::string exact_tower_text(Tower const& t);

// A scaled number as a line of text shows it: short_number when it is
// written out, else M·10^E ("10^200505152" when M is 1, M cut to four
// digits) and the offset ("2·10^200505154-1").
std::string short_number(ScaledNumber const& n);

// The same with every digit: the number exactly, as the reader reads it back.
std::string exact_number_text(ScaledNumber const& n);

// The most digits a number is printed with in full in a line of text.
inline constexpr std::size_t most_digits_shown = 60;

// A number as a line of text shows it: in full up to most_digits_shown
// digits, else its first four digits and its exponent, cut, not rounded
// ("4.431·10^1125"), the exact number left to the JSON.
std::string short_number(mpz_class const& n);

// The same for an upper end: past most_digits_shown digits the four digits
// rounded up ("1.943·10^3494" for 1.94247…·10^3494), so that what the line
// says is still a bound; a lower end is cut, as short_number cuts.
std::string short_number_up(mpz_class const& n);

} // namespace frontier
