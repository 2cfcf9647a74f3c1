// orvane with the plain census over a whole table: same front end, same texts.
#include "orvane_reference.hpp"
#include "run.hpp"

#include <cstdint>

namespace {

// The whole 64-bit table: 8 (n + 1) bytes.
std::uint64_t table_memory(std::uint64_t, std::uint64_t n) { return n >= UINT64_MAX / 8 ? UINT64_MAX : 8 * (n + 1); }

} // namespace

int main(int argc, char** argv) {
  return orvane::main_entry(argc, argv, orvane::CensusEngine{orvane_reference::run_census, table_memory});
}
