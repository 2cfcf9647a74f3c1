// orvane with the plain census over a whole table: same front end, same texts.
#include "orvane_reference.hpp"
#include "run.hpp"

#include <cstdint>

namespace {

// The whole 64-bit table: 8 (n + 1) bytes.
orvane::CensusBudget table_memory(orvane::CensusTask const& task, unsigned) {
  std::uint64_t const n = task.n;
  return {n >= UINT64_MAX / 8 ? UINT64_MAX : 8 * (n + 1), 0, 1};
}

} // namespace

int main(int argc, char** argv) {
  // One thread whatever is asked: the plain census has no other way.
  // Nor does it resume or write checkpoints: it reports its progress only.
  auto const run = [](orvane::CensusTask const& task, orvane::CensusHooks const& hooks, unsigned) {
    return orvane_reference::run_census(task, hooks.progress);
  };
  orvane::Launch launch;
  launch.engine = orvane::CensusEngine{run, table_memory};
  return orvane::main_entry(argc, argv, launch);
}
