// Fuzzes the readers of the frontier's files: any bytes, read as a
// certificate of a first cutoff (checked in full, with limits small enough
// that each input takes milliseconds) and as a list of witnesses of every
// length, must be refused with a reason or accepted, never crash, hang or
// grow without bound. An accepted certificate must name its cutoff, and an
// accepted witness must hold when checked again.
#include "cutoff_report.hpp"
#include "inputs.hpp"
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
  frontier::JsonValue const& json = std::get<frontier::JsonValue>(parsed);
  frontier::CertificateLimits limits;
  limits.reach_bits = 64;
  limits.most_anchors = 4096;
  limits.most_factored = 64;
  limits.node_budget = 2000;
  limits.census_limit = 100000;
  auto checked = frontier::check_certificate(json, primes, 1, limits);
  if (auto const* why = std::get_if<std::string>(&checked)) {
    if (why->empty()) std::abort();
  } else if (!std::get<frontier::CutoffCertificate>(checked).cutoff) {
    std::abort(); // a certificate holds only with its cutoff
  }
  if (auto const* list = std::get_if<frontier::JsonValue::Array>(&json.value))
    for (frontier::JsonValue const& item : *list)
      for (std::size_t k = 2; k <= 8; ++k) {
        auto witness = frontier::read_witness(item, k, frontier::MayBe::tie);
        if (auto const* found = std::get_if<std::optional<frontier::Witness>>(&witness))
          if (!*found || frontier::refute_witness(**found, k)) std::abort();
      }
  return 0;
}
