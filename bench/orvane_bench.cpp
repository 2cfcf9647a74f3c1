// The census program's sieve and census, each beside its plain form in the
// same run: ns per value, ns per block.
#include "census_task.hpp"
#include "orvane_reference.hpp"
#include "totients_through.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint64_t sieve_n = 1u << 24;
constexpr std::uint64_t census_n = 20000000;

// Reports nanoseconds per item: the inverse of a rate of items / 1e9 per second.
void per_item(benchmark::State& state, std::uint64_t items) {
  state.counters["ns_per_item"] = benchmark::Counter(
      static_cast<double>(items) / 1e9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Segment by segment, as the census uses it: only one segment is resident.
void BM_TotientSegments(benchmark::State& state) {
  std::size_t const segment_size = 1u << 15;
  std::vector<std::uint64_t> segment(segment_size);
  for (auto _ : state) {
    orvane::TotientSegments segments = orvane::start_totient_segments(sieve_n, segment_size);
    for (std::uint64_t low = 0; low <= sieve_n; low += segment_size) {
      std::size_t length = std::min<std::uint64_t>(segment_size, sieve_n + 1 - low);
      orvane::sieve_next_segment(segments, std::span(segment.data(), length));
    }
    benchmark::DoNotOptimize(segment.data());
  }
  per_item(state, sieve_n);
}
BENCHMARK(BM_TotientSegments)->Unit(benchmark::kMillisecond);

void BM_TotientsThrough(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(orvane::totients_through(sieve_n).data());
  per_item(state, sieve_n);
}
BENCHMARK(BM_TotientsThrough)->Unit(benchmark::kMillisecond);

void BM_TotientsThroughPlain(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(orvane_reference::totients_through(sieve_n).data());
  per_item(state, sieve_n);
}
BENCHMARK(BM_TotientsThroughPlain)->Unit(benchmark::kMillisecond);

// The census from a table that is already there, per block of the longest
// length swept, and the whole census with its sieve.
void BM_ComputeF(benchmark::State& state) {
  std::vector<std::uint64_t> const table = orvane::totients_through(census_n);
  for (auto _ : state) benchmark::DoNotOptimize(orvane::compute_f(table, census_n));
  per_item(state, census_n);
}
BENCHMARK(BM_ComputeF)->Unit(benchmark::kMillisecond);

void BM_ComputeFPlain(benchmark::State& state) {
  std::vector<std::uint64_t> const table = orvane::totients_through(census_n);
  for (auto _ : state) benchmark::DoNotOptimize(orvane_reference::compute_f(table, census_n));
  per_item(state, census_n);
}
BENCHMARK(BM_ComputeFPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CensusThrough(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(orvane::census({1, census_n}));
  per_item(state, census_n);
}
BENCHMARK(BM_CensusThrough)->Unit(benchmark::kMillisecond);

} // namespace
