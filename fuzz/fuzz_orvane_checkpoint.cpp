// Fuzzes the checkpoint reader: any bytes, read as a checkpoint of the task
// its own header names, must be refused with a reason or give a record that
// fits the task, which written again reads back the same. The bytes are read
// as they are and once more with a checksum that matches, so that the
// mutations reach the record too.
#include "checkpoint.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

namespace {

std::uint64_t word_at(std::string_view bytes, std::size_t at) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < 8 && at + i < bytes.size(); ++i)
    word |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return word;
}

// The checksum of the format: FNV-1a over every byte before it.
std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037u;
  for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  return hash;
}

void check(std::string_view bytes) {
  orvane::CensusTask const task{word_at(bytes, 16), word_at(bytes, 24), word_at(bytes, 32) % 16,
                                word_at(bytes, 40) == 1};
  auto const read = orvane::read_checkpoint_bytes(bytes, task);
  if (auto const* fault = std::get_if<std::string>(&read)) {
    if (fault->empty()) std::abort();
    return;
  }
  orvane::CensusRecord const& record = std::get<orvane::CensusRecord>(read);
  if (record.first != std::max<std::uint64_t>(task.from, 1) || record.last > task.n || record.counts != task.counts)
    std::abort();
  auto const again = orvane::read_checkpoint_bytes(orvane::checkpoint_bytes(task, record), task);
  if (!std::holds_alternative<orvane::CensusRecord>(again) || std::get<orvane::CensusRecord>(again) != record)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string bytes(reinterpret_cast<char const*>(data), size);
  check(bytes);
  if (bytes.size() >= 8) {
    std::uint64_t const sum = fnv1a(std::string_view(bytes).substr(0, bytes.size() - 8));
    for (std::size_t i = 0; i < 8; ++i) bytes[bytes.size() - 8 + i] = static_cast<char>((sum >> (8 * i)) & 0xff);
    check(bytes);
  }
  return 0;
}
