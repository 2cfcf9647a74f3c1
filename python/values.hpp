// Python values for the census and the frontier: integers of any size in and
// out (through hexadecimal text, which CPython converts in linear time and
// without its limit on decimal digits), numbers as people type them, patterns,
// and the watch that lets Ctrl-C and a progress callback reach a long call.
#pragma once

#include <orvane/frontier.hpp>

#include <pybind11/pybind11.h>

#include <gmpxx.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace orvane_python {

namespace py = pybind11;

// A Python int as an exact integer; TypeError for anything else (bool too).
mpz_class mpz_of(py::handle value, char const* name);

// An exact integer as a Python int.
py::int_ int_of(mpz_class const& value);
py::int_ int_of(std::uint64_t value);

// A Python int, or a str as people type numbers ("1e9", "2^64-1", "10^100");
// ValueError for a negative number or a text that is not one.
mpz_class number_of(py::handle value, char const* name);

// The same, at most 2^64 − 1 (the census's range).
std::uint64_t u64_of(py::handle value, char const* name);

// A pattern: a sequence of ints, or a str "[r0, r1, ...]"; ValueError unless a
// strict pattern of length 2 to 8.
orvane::frontier::Ranks ranks_of(py::handle value);

// Ranks as a tuple.
py::tuple tuple_of(orvane::frontier::Ranks const& ranks);

// Threads: None for every core, else at least 1.
unsigned threads_of(py::handle value);

// A watch of a long call, run on the calling thread with the GIL released:
// each look takes the GIL, runs Python's signal handlers (Ctrl-C raises
// KeyboardInterrupt, which stops the call) and, at most five times a second,
// calls progress(done, total) when one is given. Throws py::error_already_set.
class Watch {
public:
  explicit Watch(py::object progress) : progress_(std::move(progress)) {}
  void look(std::uint64_t done, std::uint64_t total);
  orvane::frontier::Control control(unsigned threads);

private:
  py::object progress_;
  std::chrono::steady_clock::time_point shown_{};
};

void bind_census(py::module_& module);
void bind_frontier(py::module_& module);

} // namespace orvane_python
