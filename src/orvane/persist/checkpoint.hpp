// Checkpoints of a census: what it is for and the record merged so far, in a
// versioned file of little-endian 64-bit words with a checksum, replaced
// atomically, so that a run stopped at any moment resumes where the last
// checkpoint left off.
#pragma once

#include "census.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace orvane {

// The format: "ORVANECK", then as 64-bit little-endian words the format
// version, from, N, lengths (0: none asked), counts (0 or 1), the number W of
// record words, the W words of record_to_words (first, last, K, ...), and
// last the FNV-1a 64-bit hash of every byte before it.
inline constexpr std::uint64_t checkpoint_version = 1;

std::string checkpoint_bytes(CensusTask const& task, CensusRecord const& record);

// The record of a checkpoint of this task, or what is wrong with it (a
// sentence about "the checkpoint", without its name).
std::variant<CensusRecord, std::string> read_checkpoint_bytes(std::string_view bytes, CensusTask const& task);

// A checkpoint file: nothing when there is none yet, its record, or what is
// wrong with it (a sentence naming the file).
struct CheckpointFile {
  std::optional<CensusRecord> record;
  std::optional<std::string> error;
};
CheckpointFile read_checkpoint(std::string const& path, CensusTask const& task);

// Replaces the file by bytes atomically: a temporary file PATH.XXXXXX in the
// same directory, with the mode of the file it replaces (or of a new file),
// flushed to disk, renamed over it, the directory flushed. On failure the
// reason is returned, and the file is as it was (or, when only the
// directory could not be flushed, replaced but maybe not yet on disk).
std::optional<std::string> write_checkpoint(std::string const& path, std::string_view bytes);

// Whether a checkpoint can be written at path (a temporary file beside it
// is made and removed); the reason when it cannot.
std::optional<std::string> checkpoint_writable(std::string const& path);

// Removes the temporary files of earlier writes of this checkpoint that a
// kill left behind: regular files named PATH. and six characters that start
// like a checkpoint.
void remove_leftover_temporaries(std::string const& path);

} // namespace orvane
