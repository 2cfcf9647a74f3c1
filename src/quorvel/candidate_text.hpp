// Reading a candidate file: its bytes, their UTF-8 validity and the
// white-space separated tokens they hold.
#pragma once

#include "failure.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// The whole content of the file at path, or the failure text that says why
// it could not be read: "cannot read candidate: ..." with the system's
// description of the error, or "out of memory".
OrFailure<std::string> read_candidate_text(char const* path);

// True when the Unicode White_Space property holds for the code point.
bool is_white_space(char32_t cp);

// Tokens of a text: how many there are, and views of the first two.
struct TokenScan {
  std::uint64_t count = 0;
  std::string_view first;
  std::string_view second;
};

// Validates text as UTF-8 and splits it into tokens at white space, in one
// pass over the bytes. Returns nothing when the text is not valid UTF-8.
// Later tokens are only counted: a claim needs the first two, and keeping a
// view of every token would cost 16 bytes per byte of a file of one-byte tokens.
std::optional<TokenScan> scan_tokens(std::string_view text);

} // namespace quorvel
