// orvane._orvane.census: the census of the blocks that end at start..n, with
// the GIL released while it runs, Ctrl-C and progress watched on the merging
// thread (a few times a second), and what it found as plain Python values.
//
// Memory: the census's own (census_budget, checked before it starts as the
// command line checks it: MemoryError when it does not fit), and the atlas as
// Python objects, about 200 bytes a pattern (0.7 GiB at length 10).
#include "values.hpp"

#include "census_task.hpp"
#include "memory.hpp"

#include <orvane/census.hpp>

#include <algorithm>
#include <numeric>

namespace orvane_python {
namespace {

// Every pattern of length k in lexicographic order, one after another.
template <typename Visit> void each_pattern(std::size_t k, Visit const& visit) {
  std::vector<unsigned> ranks(k);
  std::iota(ranks.begin(), ranks.end(), 0u);
  std::size_t i = 0;
  do visit(i++, ranks);
  while (std::next_permutation(ranks.begin(), ranks.end()));
}

py::dict census_dict(orvane::Census const& c, std::uint64_t start, std::uint64_t n, bool counts) {
  py::dict out;
  out["n"] = int_of(n);
  out["start"] = int_of(start);
  out["F"] = int_of(c.result.f);
  out["next_seen"] = int_of(c.result.next_seen);
  out["next_total"] = c.result.next_total ? py::object(int_of(*c.result.next_total)) : py::none();
  py::dict cutoffs;
  for (std::size_t k = 0; k < c.cutoffs.size(); ++k) cutoffs[py::int_(k + 1)] = int_of(c.cutoffs[k]);
  out["cutoffs"] = cutoffs;
  py::dict atlas, blocks, ties;
  for (std::size_t k = 1; k <= c.first_ends.size(); ++k) {
    std::vector<std::uint64_t> const& first = c.first_ends[k - 1];
    py::dict patterns, counted;
    each_pattern(k, [&](std::size_t i, std::vector<unsigned> const& ranks) {
      py::tuple const key = tuple_of(ranks);
      patterns[key] = first[i] ? py::object(int_of(first[i])) : py::none();
      if (counts) counted[key] = int_of(c.blocks[k - 1][i]);
    });
    atlas[py::int_(k)] = patterns;
    if (counts) {
      blocks[py::int_(k)] = counted;
      ties[py::int_(k)] = int_of(c.tie_blocks[k - 1]);
    }
  }
  out["atlas"] = atlas;
  out["counts"] = counts ? py::object(blocks) : py::none();
  out["tie_blocks"] = counts ? py::object(ties) : py::none();
  return out;
}

py::dict census(py::object n_value, py::object start_value, py::object length, bool counts, py::object threads_value,
                py::object progress) {
  std::uint64_t const n = u64_of(n_value, "n");
  std::uint64_t const start = u64_of(start_value, "start");
  if (start < 1 || (n >= 1 && start > n))
    throw py::value_error("start must lie in 1.." + std::to_string(std::max<std::uint64_t>(n, 1)));
  std::uint64_t lengths = 0;
  if (!length.is_none()) {
    mpz_class const k = mpz_of(length, "length");
    if (k < 1 || k > 10) throw py::value_error("length must be 1 to 10");
    lengths = k.get_ui();
  }
  unsigned const threads = threads_of(threads_value);
  orvane::CensusTask const task{.from = start, .n = n, .lengths = lengths, .counts = counts};
  orvane::CensusBudget const budget = orvane::census_budget(task, threads);
  if (auto const shortfall = orvane::memory_shortfall(budget.bytes, budget.workers)) {
    PyErr_SetString(PyExc_MemoryError,
                    ("the census needs " + orvane::format_bytes(static_cast<long double>(shortfall->needed)) +
                     " of memory, but only " + orvane::format_bytes(static_cast<long double>(shortfall->available)) +
                     " is available")
                        .c_str());
    throw py::error_already_set();
  }
  Watch watch(std::move(progress));
  std::atomic<std::uint64_t> done{0}, total{0};
  orvane::CensusHooks hooks;
  hooks.progress = [&](std::uint64_t d, std::uint64_t t) {
    done = d;
    total = t;
  };
  hooks.watch = [&](orvane::CensusRecord const&) { watch.look(done, total); };
  orvane::Census result;
  {
    py::gil_scoped_release const released;
    result = orvane::census(task, hooks, threads);
  }
  return census_dict(result, start, n, counts);
}

} // namespace

void bind_census(py::module_& module) {
  module.def("census", &census, py::arg("n"), py::arg("start"), py::arg("length"), py::arg("counts"),
             py::arg("threads"), py::arg("progress"),
             "The census of the blocks that end at start..n as a dict (orvane.census wraps it).");
}

} // namespace orvane_python
