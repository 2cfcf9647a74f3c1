// The supply of primes in certified logarithms against the straightforward
// way, one MPFR logarithm per prime (and one per 1 − 1/p), in the same run;
// and one order's bound in logarithms from a supply already built.
// Run: build/bench/frontier_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "log_bound.hpp"
#include "log_supply.hpp"
#include "primes.hpp"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(PerPrimeLogarithms)->Unit(benchmark::kMillisecond);
BENCHMARK(ChainedProducts)->Unit(benchmark::kMillisecond);
BENCHMARK(DearestOrderOfLengthSeven)->Unit(benchmark::kMillisecond);
