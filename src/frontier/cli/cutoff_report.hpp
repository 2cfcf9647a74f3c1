#pragma once

#include "cutoff_proof.hpp"
#include "json_value.hpp"

#include <gmpxx.h>

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace frontier {

std::string cutoff_text(CutoffCertificate const& certificate);
std::string cutoff_json(CutoffCertificate const& certificate);

// Reads a certificate that --cutoff --json printed and checks every claim
// again: the forced pairs, the anchors, every block's factorisation, that the
// bounds leave open no block that was not factored, the first blocks, and
// that every other order has a block by the cutoff. Returns the conclusion
// or what is wrong.
std::variant<CutoffCertificate, std::string> check_certificate(JsonValue const& json,
                                                               std::vector<std::uint32_t> const& primes);

} // namespace frontier
