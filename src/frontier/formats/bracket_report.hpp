/*
 * Turns one Bracket into readable lines or into certificate JSON.
 */
#pragma once

#include "bracket.hpp"

#include <string>

namespace frontier {

std::string bracket_text(Bracket const& bracket);
std::string bracket_json(Bracket const& bracket);

} // namespace frontier
