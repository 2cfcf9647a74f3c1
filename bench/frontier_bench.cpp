// The supply of primes in certified logarithms against the straightforward
// way, one MPFR logarithm per prime (and one per 1 − 1/p), in the same run;
// one order's bound in logarithms from a supply already built; a number's
// primes up to 2^24, segment by segment against trial division by every
// prime up to 2^24, for a witness's member and for a member made of many
// primes near 2^24; reading sieved witnesses of length 7 on one thread
// and on two; the upper ends' two-sided supply against the one-sided one;
// and the dearest order's upper end by the sieve with z = 2^6, 2^10, ...,
// 2^62 (what --upper tries) against every z = 2^6, 2^7, ..., 2^62, the
// power of ten each reaches as a counter; the lower ends of lengths 8 to 12
// (the shipped order of each, from a supply built once), and lemma 11 of
// every length, exact (length 31) and in closed form (length 2^30), the
// first call building its tables.
// Run: build/bench/frontier_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "every_length.hpp"
#include "inputs.hpp"
#include "known_cutoffs.hpp"
#include "log_bound.hpp"
#include "log_supply.hpp"
#include "pari_session.hpp"
#include "primes.hpp"
#include "rough.hpp"
#include "sieve_upper.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

constexpr std::uint32_t bench_to = 1u << 24;

// Straightforward: every prime above 7 to `to`, log p and log(1 − 1/p)
// each rounded down and added (the same two sums as the supply's last point).
frontier::Real sums_per_prime(std::vector<std::uint32_t> const& primes, frontier::Real& log_rho) {
  frontier::Real log_product, term;
  log_rho = frontier::Real();
  for (std::uint32_t p : primes) {
    if (p <= 7) continue;
    mpfr_set_ui(term.get(), p, MPFR_RNDN);
    mpfr_log(term.get(), term.get(), MPFR_RNDD);
    mpfr_add(log_product.get(), log_product.get(), term.get(), MPFR_RNDD);
    mpfr_set_si(term.get(), -1, MPFR_RNDN);
    mpfr_div_ui(term.get(), term.get(), p, MPFR_RNDD);
    mpfr_log1p(term.get(), term.get(), MPFR_RNDD);
    mpfr_add(log_rho.get(), log_rho.get(), term.get(), MPFR_RNDD);
  }
  return log_product;
}

void PerPrimeLogarithms(benchmark::State& state) {
  std::vector<std::uint32_t> const primes = frontier::primes_up_to(bench_to);
  for (auto _ : state) {
    frontier::Real log_rho;
    frontier::Real const log_product = sums_per_prime(primes, log_rho);
    benchmark::DoNotOptimize(log_product.get());
  }
}

void ChainedProducts(benchmark::State& state) {
  for (auto _ : state) {
    frontier::LogSupply const supply = frontier::make_log_supply(7, bench_to, 1);
    benchmark::DoNotOptimize(supply.points.back().log_product.get());
  }
}

void DearestOrderOfLengthSeven(benchmark::State& state) {
  static frontier::LogSupply const supply = frontier::make_log_supply(7, frontier::log_supply_to, 2);
  for (auto _ : state) {
    frontier::LogBound const bound = frontier::log_pattern_bound({0, 1, 3, 2, 4, 6, 5}, supply, 10000000000);
    benchmark::DoNotOptimize(bound.power_of_ten);
  }
}

// The order whose lemma-8 bound is the shipped lower end of length k.
frontier::Ranks shipped_order(std::size_t k) {
  if (k == 8) return frontier::length_eight_bounded();
  for (frontier::LongerKnown const& longer : frontier::longer_known())
    if (longer.length == k) {
      frontier::Ranks ranks;
      for (char const* c = longer.order; *c != 0; ++c)
        if (*c >= '0' && *c <= '9') {
          unsigned r = 0;
          while (*c >= '0' && *c <= '9') r = 10 * r + static_cast<unsigned>(*c++ - '0');
          ranks.push_back(r);
          --c;
        }
      return ranks;
    }
  return {};
}

void LowerEndOfLength(benchmark::State& state) {
  std::size_t const k = static_cast<std::size_t>(state.range(0));
  frontier::LogSupply const supply = frontier::make_log_supply(k, frontier::log_supply_to, 2);
  frontier::Ranks const order = shipped_order(k);
  frontier::LogBound bound;
  for (auto _ : state) {
    bound = frontier::log_pattern_bound(order, supply);
    benchmark::DoNotOptimize(bound.power_shift);
  }
  state.counters["exponent_digits"] =
      static_cast<double>(mpz_sizeinbase(bound.power_mantissa.get_mpz_t(), 10)) + static_cast<double>(bound.power_shift);
}

void EveryLengthEnd(benchmark::State& state) {
  std::uint64_t const k = static_cast<std::uint64_t>(state.range(0));
  for (auto _ : state) {
    frontier::EveryLengthEnd const end = frontier::every_length_end(k);
    benchmark::DoNotOptimize(end.log_log_end.get());
  }
}

constexpr std::uint64_t sieved_to = std::uint64_t{1} << 24;

std::string text_of_file(std::string const& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A member of the shipped witnesses of length 7 (21094 digits), or 1600
// primes just below 2^24 multiplied (about 11600 digits).
mpz_class bench_member(bool many_large_primes) {
  if (!many_large_primes) {
    std::string const text =
        text_of_file(ORVANE_SOURCE_DIR "/tests/fixtures/frontier/witness-7-21094-digits-by-bound.json");
    std::string const key = "\"end\": \"";
    std::size_t const from = text.find(key) + key.size();
    return mpz_class(text.substr(from, text.find('"', from) - from));
  }
  mpz_class n = 1, p = static_cast<unsigned long>(sieved_to - 400000);
  for (int i = 0; i < 1600; ++i) {
    mpz_nextprime(p.get_mpz_t(), p.get_mpz_t());
    n *= p;
  }
  return n;
}

// Straightforward: n divided by every prime up to 2^24 in turn.
void TrialDivisionToB(benchmark::State& state) {
  static std::vector<std::uint32_t> const primes = frontier::primes_up_to(sieved_to);
  mpz_class const n = bench_member(state.range(0) != 0);
  for (auto _ : state) {
    std::size_t found = 0;
    for (std::uint32_t p : primes) found += mpz_divisible_ui_p(n.get_mpz_t(), p) != 0;
    benchmark::DoNotOptimize(found);
  }
}

void SegmentByGcd(benchmark::State& state) {
  mpz_class const n = bench_member(state.range(0) != 0);
  frontier::small_primes_dividing(n, sieved_to); // the segments' products, built once
  for (auto _ : state) benchmark::DoNotOptimize(frontier::small_primes_dividing(n, sieved_to));
}

// The first 48 witnesses of docs/witnesses-7.json (each derived from its end
// and B, and its order proven) on state.range(0) threads.
void ReadWitnessesOfLengthSeven(benchmark::State& state) {
  std::string const path = "frontier_bench_witnesses.json";
  {
    std::string const text = text_of_file(ORVANE_SOURCE_DIR "/docs/witnesses-7.json");
    std::size_t at = 0;
    for (int i = 0; i < 48; ++i) at = text.find(",\n", at) + 2;
    std::ofstream(path) << text.substr(0, at - 2) << "]\n";
  }
  frontier::PariSession const session;
  for (auto _ : state) {
    auto read = frontier::read_witnesses(path, {}, static_cast<unsigned>(state.range(0)));
    if (!std::holds_alternative<std::vector<frontier::Witness>>(read)) state.SkipWithError("unreadable");
  }
  std::remove(path.c_str());
}

} // namespace

void TwoSidedSupply(benchmark::State& state) {
  for (auto _ : state) {
    frontier::SieveSupply const supply = frontier::make_sieve_supply(7, bench_to, 1);
    benchmark::DoNotOptimize(supply.points.back().theta_up.get());
  }
}

// The dearest order of length 7, its design searched with z = 2^e for e from
// 6 to 62 in steps of state.range(0), the supply (to 2^32 and past it) built once.
void UpperEndOfTheDearestOrder(benchmark::State& state) {
  static frontier::SieveSupply const supply = frontier::upper_end_supply(7, 2);
  std::vector<frontier::SieveConstants> tried;
  for (unsigned e = 6; e <= 62; e += static_cast<unsigned>(state.range(0)))
    if (auto c = frontier::cheapest_sieve_constants(supply, std::uint64_t{1} << e)) tried.push_back(std::move(*c));
  long power = 0;
  for (auto _ : state) {
    auto const end = frontier::least_sieve_upper_end({0, 1, 3, 2, 4, 6, 5}, supply, tried);
    power = end ? end->power_of_ten : 0;
    benchmark::DoNotOptimize(power);
  }
  state.counters["power_of_ten"] = static_cast<double>(power);
}

BENCHMARK(TwoSidedSupply)->Unit(benchmark::kMillisecond);
BENCHMARK(UpperEndOfTheDearestOrder)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TrialDivisionToB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SegmentByGcd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadWitnessesOfLengthSeven)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PerPrimeLogarithms)->Unit(benchmark::kMillisecond);
BENCHMARK(ChainedProducts)->Unit(benchmark::kMillisecond);
BENCHMARK(DearestOrderOfLengthSeven)->Unit(benchmark::kMillisecond);
BENCHMARK(LowerEndOfLength)->DenseRange(8, 12)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(EveryLengthEnd)->Arg(31)->Arg(1 << 30)->Unit(benchmark::kMicrosecond);
