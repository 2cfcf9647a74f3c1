// The sieved witness search. For an order, the designs of sieved_shape()
// (least modulus first) fix m modulo the primes that put each member's
// ρ = φ(x)/x a margin below the ρ of the member ranked above it (3·10^-4,
// or 10^-3 for an order whose every design is past the narrow margin's
// reach in lemma 6, below); the scan of
// class_scan.cpp sieves each class m = r + tM with every prime up to 2^24
// and passes the t whose blocks may have the order; certify_sieved divides
// out each member's primes up to 2^24 and proves the order from lemma 6.
// A class is left after 2^16 values of t without a witness. Cost: about a
// second to set up a class (two reductions of r and M by each of the
// 1.08·10^6 sieving primes), 50 ms a segment of 8192 values, 0.1 s a
// certificate of a block of 3400-digit members. Memory: the sieving primes
// (4 MiB), a segment of the sieve per thread, the primorial of 2^24 (3 MiB).
#include "sieved_search.hpp"

#include "class_scan.hpp"
#include "design.hpp"
#include "pari_session.hpp"
#include "primes.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace frontier {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t class_span = std::uint64_t{1} << 16; // t values scanned in a class before the next
constexpr std::uint64_t piece = 8192;                        // t values between looks at the clock

// The margins tried in turn: the wider one only for an order with no design
// that the narrower one can certify.
constexpr double sieved_margins[] = {1.0003, 1.001};

// The most decimal digits of a block whose order lemma 6 can still prove at
// B when its members' ρ lie a factor `margin` apart: a rest of d digits has
// at most d·log 10 / log B primes above B, each moving the lower bound of φ
// by a factor 1 − 1/(B + 1), so all of them together must move it by less
// than the margin: d < log(margin)·(B + 1)·log B / log 10. At B = 2^24,
// 36359 digits for 3·10^-4 and 121150 for 10^-3. (A guide for the search
// only: each block is still decided by its certificate.)
std::size_t lemma_6_reach(double margin, std::uint64_t B) {
  double const b = static_cast<double>(B);
  return static_cast<std::size_t>(std::log(margin) * (b + 1) * std::log(b) / std::log(10.0));
}

// The designs of the first margin that gives any within lemma 6's reach and
// the witness files' limit, least modulus first.
std::vector<Design> sieved_designs(Ranks const& ranks, std::vector<std::uint32_t> const& primes) {
  for (double const margin : sieved_margins) {
    DesignShape shape = sieved_shape();
    shape.margins = {margin};
    std::size_t const most_digits = std::min(lemma_6_reach(margin, search_sieved_to), max_witness_digits);
    std::vector<Design> designs = designs_for(ranks, primes, shape);
    std::erase_if(designs,
                  [&](Design const& design) { return mpz_sizeinbase(design.modulus.get_mpz_t(), 10) > most_digits; });
    if (!designs.empty()) return designs;
  }
  return {};
}

// The search of one pattern on the calling thread (which has entered PARI).
SearchResult sieved_one(Ranks const& ranks, std::vector<std::uint32_t> const& primes,
                        std::vector<std::uint32_t> const& sieve_primes, SearchLimits const& limits) {
  Clock::time_point const deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.seconds));
  auto stopped = [&] { return limits.stop && limits.stop->load(); };
  std::size_t const k = ranks.size();
  SearchResult result;
  std::vector<Design> const designs = sieved_designs(ranks, primes);
  result.designs = designs.size();
  for (Design const& design : designs) {
    if (Clock::now() >= deadline || stopped()) break;
    ClassScan scan(design, ranks, sieve_primes);
    std::vector<std::uint64_t> passes;
    ++result.designs_scanned;
    for (std::uint64_t t = 0; t < class_span && Clock::now() < deadline && !stopped(); t += piece) {
      for (std::uint64_t found : scan.candidates(t, t + piece, passes)) {
        // Each certificate divides every member by the primes to 2^24: for
        // members of tens of thousands of digits, seconds. The time is
        // looked at before each, or a piece with many candidates would
        // overrun it by minutes.
        if (Clock::now() >= deadline || stopped()) break;
        mpz_class const end = design.residue + design.modulus * found + static_cast<unsigned long>(k);
        if (limits.below && end >= *limits.below) break;
        if (mpz_sizeinbase(end.get_mpz_t(), 10) > max_witness_digits) break; // a witness no file would take
        ++result.blocks_factored;
        std::optional<Witness> witness;
        try {
          witness = certify_sieved(end, k, search_sieved_to);
        } catch (PariFailure const&) {
          continue; // PARI ran out of stack on this block: the next one
        }
        if (witness && witness->ranks == ranks) {
          result.blocks_scanned += found + 1 - t;
          result.witness = std::move(witness);
          return result;
        }
      }
      result.blocks_scanned += piece;
    }
  }
  result.timed_out = Clock::now() >= deadline;
  result.interrupted = stopped();
  return result;
}

std::vector<std::uint32_t> const& sieving_primes() {
  static std::vector<std::uint32_t> const primes = primes_up_to(static_cast<std::uint32_t>(search_sieved_to));
  return primes;
}

} // namespace

SearchResult search_sieved(Ranks const& ranks, std::vector<std::uint32_t> const& primes, SearchLimits const& limits) {
  PariSession session;
  return sieved_one(ranks, primes, sieving_primes(), limits);
}

void search_sieved_each(std::vector<Ranks> const& patterns, std::vector<std::uint32_t> const& primes,
                        SearchLimits const& limits, PatternSource const& next, PatternFound const& found) {
  PariSession session;
  std::vector<std::uint32_t> const& sieve_primes = sieving_primes();
  unsigned const threads = std::max(1u, std::min<unsigned>(limits.threads, static_cast<unsigned>(patterns.size())));
  PariStacks stacks(threads);
  std::mutex mutex;
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < threads; ++w)
    workers.emplace_back([&, w] {
      stacks.enter(w);
      while (std::optional<std::size_t> const i = next()) {
        if (limits.stop && limits.stop->load()) break;
        SearchResult const result = sieved_one(patterns.at(*i), primes, sieve_primes, limits);
        std::lock_guard lock(mutex);
        found(*i, result);
      }
      PariStacks::leave();
    });
  for (std::thread& worker : workers) worker.join();
}

} // namespace frontier
