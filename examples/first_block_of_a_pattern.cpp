// The frontier as a library: the proven bound of a pattern of length 5, and
// the block that ends at that bound, certified (every member factored, every
// prime proven prime). For [1, 0, 2, 4, 3] that block has the pattern, so it
// is the pattern's first block: no block ending earlier can have it.
//
//   first_block_of_a_pattern "[1, 0, 2, 4, 3]"
#include <orvane/frontier.hpp>

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
  namespace of = orvane::frontier;
  try {
    of::Ranks const ranks = of::read_pattern(argc > 1 ? argv[1] : "[1, 0, 2, 4, 3]");
    of::Bound const bound = of::bound(ranks);
    std::printf("no block ending below %s has the pattern\n", bound.below.get_str().c_str());
    std::optional<of::Block> const block = of::certify(ranks.size(), bound.below);
    if (!block) return 1;
    bool const first = block->ranks == ranks;
    std::printf("the block ending there %s\n", first ? "has it: it is the first" : "has another order");
    for (of::Member const& m : block->members) {
      std::string factors;
      for (auto const& [p, a] : m.factors)
        factors += (factors.empty() ? "" : " * ") + p.get_str() + (a > 1 ? "^" + std::to_string(a) : "");
      std::printf("  %s = %s, phi = %s\n", m.value.get_str().c_str(), factors.c_str(), m.phi.get_str().c_str());
    }
    return first ? 0 : 1;
  } catch (std::exception const& failure) {
    std::fprintf(stderr, "first_block_of_a_pattern: %s\n", failure.what());
    return 2;
  }
}
