// Fuzzes the reader of a bracket (--bracket --json): any bytes must be
// refused with a reason or accepted, never crash, hang or grow without
// bound, with limits small enough that each input takes milliseconds (a
// census to 10^5, 2000 nodes for the lower end's bound). An accepted bracket
// must not cross: its lower end at most its upper end, and every order's
// least block at least that order's lower end.
#include "bracket_check.hpp"
#include "json_value.hpp"
#include "pari_session.hpp"
#include "primes.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  static frontier::PariSession const pari;
  static std::vector<std::uint32_t> const primes = frontier::primes_up_to(1000000);
  auto parsed = frontier::parse_json(std::string(reinterpret_cast<char const*>(data), size));
  if (auto const* why = std::get_if<std::string>(&parsed)) {
    if (why->empty()) std::abort();
    return 0;
  }
  frontier::CertificateLimits limits;
  limits.node_budget = 2000;
  limits.census_limit = 100000;
  auto checked = frontier::check_bracket(std::get<frontier::JsonValue>(parsed), primes, 1, limits);
  if (auto const* why = std::get_if<std::string>(&checked)) {
    if (why->empty()) std::abort();
  } else if (frontier::crossed(std::get<frontier::Bracket>(checked))) {
    std::abort(); // an accepted bracket never crosses
  }
  return 0;
}
