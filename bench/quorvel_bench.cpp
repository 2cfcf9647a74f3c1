// The verifier's sieve, block codes and census, each beside its plain form
// in the same run: ns per entry, ns per block.
#include "block_codes.hpp"
#include "quorvel_reference.hpp"
#include "totient_sieve.hpp"
#include "verify_cutoff.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint64_t sieve_n = 1u << 24;

// Reports nanoseconds per item: the inverse of a rate of items / 1e9 per second.
void per_item(benchmark::State& state, std::uint64_t items) {
  state.counters["ns_per_item"] = benchmark::Counter(
      static_cast<double>(items) / 1e9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Segment by segment, as the census uses it: only one segment is resident.
void BM_TotientSieveSegments(benchmark::State& state) {
  std::size_t const segment_size = 1u << 16;
  std::vector<std::uint32_t> segment(segment_size);
  for (auto _ : state) {
    quorvel::TotientSieve sieve = quorvel::start_totient_sieve(sieve_n, segment_size);
    for (std::uint64_t low = 0; low <= sieve_n; low += segment_size) {
      std::size_t length = std::min<std::uint64_t>(segment_size, sieve_n + 1 - low);
      quorvel::sieve_segment(sieve, std::span(segment.data(), length));
    }
    benchmark::DoNotOptimize(segment.data());
  }
  per_item(state, sieve_n);
}
BENCHMARK(BM_TotientSieveSegments)->Unit(benchmark::kMillisecond);

void BM_TotientSieveWhole(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(quorvel::totient_sieve(sieve_n).data());
  per_item(state, sieve_n);
}
BENCHMARK(BM_TotientSieveWhole)->Unit(benchmark::kMillisecond);

void BM_TotientSievePlain(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(quorvel_reference::totient_sieve(sieve_n).data());
  per_item(state, sieve_n);
}
BENCHMARK(BM_TotientSievePlain)->Unit(benchmark::kMillisecond);

// Block codes for 65536 blocks of real totients, by each runnable kernel
// (0: SSE2, 1: AVX2, 2: AVX-512, as far as the processor has them).
void BM_BlockCodes(benchmark::State& state) {
  auto const kernels = quorvel::runnable_block_code_kernels();
  auto const kernel_index = static_cast<std::size_t>(state.range(0));
  auto const k = static_cast<std::size_t>(state.range(1));
  if (kernel_index >= kernels.size()) {
    state.SkipWithError("processor lacks this vector unit");
    return;
  }
  std::vector<std::uint32_t> const phi = quorvel::totient_sieve(100065536);
  std::uint32_t const* values = phi.data() + 100000000;
  std::size_t const blocks = 65536 - k;
  std::vector<std::uint32_t> codes(blocks);
  for (auto _ : state) {
    kernels[kernel_index](k, values, blocks, codes.data());
    benchmark::DoNotOptimize(codes.data());
  }
  per_item(state, blocks);
}
BENCHMARK(BM_BlockCodes)->ArgsProduct({{0, 1, 2}, {4, 10}});

// The whole census, sieve included, per block swept: the fast one and the plain one.
template <quorvel::Verdict (*census)(std::uint64_t, std::uint64_t, std::uint64_t)>
void BM_Census(benchmark::State& state) {
  auto const k = static_cast<std::uint64_t>(state.range(0));
  std::uint64_t const cutoff = 20000000;
  std::uint64_t total = 1;
  for (std::uint64_t i = 2; i <= k; ++i) total *= i;
  for (auto _ : state) benchmark::DoNotOptimize(census(k, cutoff, total));
  per_item(state, cutoff - k + 1);
}
BENCHMARK(BM_Census<quorvel::verify_cutoff>)->Name("BM_VerifyCutoff")->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Census<quorvel_reference::verify_cutoff>)
    ->Name("BM_VerifyCutoffPlain")
    ->Arg(4)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
