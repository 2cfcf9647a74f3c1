// orvane._orvane.frontier: the frontier's library (<orvane/frontier.hpp>)
// with Python values: each call releases the GIL while the frontier's thread
// works, and watches Ctrl-C and a progress callback meanwhile. Results are
// plain dicts; orvane/frontier.py gives them their classes.
#include "values.hpp"

#include <pybind11/stl.h>

namespace orvane_python {
namespace {

namespace of = orvane::frontier;

// The range is tested on the big integer, before any narrowing, so a negative or oversized limit
// raises ValueError instead of wrapping round. The test counts binary digits: 2^63 - 1 has 63 and
// passes, 2^63 has 64 and is refused. Zero passes.
std::uint64_t nodes_of(py::handle value) {
  mpz_class const n = mpz_of(value, "nodes");
  if (n < 0 || mpz_sizeinbase(n.get_mpz_t(), 2) > 63) throw py::value_error("nodes must be 0 to 2^63 - 1");
  // Decimal text carries all 63 bits even where unsigned long, the type get_ui returns, has only
  // 32. The check above keeps stoull from overflowing or meeting a minus sign.
  return std::stoull(n.get_str());
}

// A pattern length: an int, its range checked by the library (ValueError).
std::size_t length_of(py::handle value) {
  mpz_class const k = mpz_of(value, "the length");
  // This wider range only makes sure that get_ui loses nothing. A length of 9 passes here and is
  // left to the library, while 65 or -1 stops here, with the library's real range in the message.
  if (k < 0 || k > 64)
    throw py::value_error("the length must be 2 to " + std::to_string(of::longest_pattern) + ", not " + k.get_str());
  return k.get_ui();
}

double seconds_of(py::handle value) {
  // Python's bool is a subclass of int, so PyLong_Check accepts True and False; they have to be
  // ruled out by name.
  if ((!PyLong_Check(value.ptr()) && !PyFloat_Check(value.ptr())) || PyBool_Check(value.ptr()))
    throw py::type_error("seconds must be a number");
  double const s = value.cast<double>();
  // Written as !(s >= 0) because every comparison with NaN is false: s < 0 would let NaN through.
  // Infinity fails the second test.
  if (!(s >= 0) || s > 1e9) throw py::value_error("seconds must be 0 to 10^9");
  return s;
}

// A call of the library with the GIL released and the watch running.
template <typename Call> auto released(Call const& call) {
  // The guard lives until the result has been made, so the GIL is held again when the caller
  // builds its dict, and also when the call throws. The callable itself runs without the GIL and
  // must not touch Python objects: arguments are converted before it and results after it.
  py::gil_scoped_release const gil;
  return call();
}

py::dict bound_dict(of::Bound const& b) {
  py::dict d;
  d["ranks"] = tuple_of(b.ranks);
  d["below"] = int_of(b.below);
  d["reason"] = b.reason;
  d["exact"] = b.exact;
  d["nodes"] = int_of(b.nodes);
  return d;
}

// No block becomes None. Within a block, empty ranks (two totients are equal) become None too, so
// Python never sees an empty pattern. block_of reads this same layout back, so a key changed here
// must change there.
py::object block_dict(std::optional<of::Block> const& block) {
  if (!block) return py::none();
  py::dict d;
  d["ranks"] = block->ranks.empty() ? py::object(py::none()) : py::object(tuple_of(block->ranks));
  d["end"] = int_of(block->end);
  py::list members;
  for (of::Member const& m : block->members) {
    py::dict member;
    member["value"] = int_of(m.value);
    py::list factors;
    for (auto const& [p, a] : m.factors) factors.append(py::make_tuple(int_of(p), a));
    member["factors"] = factors;
    // The phi of a sieved member is a placeholder 0, so None goes out in its place and cannot be
    // mistaken for a totient.
    member["phi"] = m.sieved_to != 0 ? py::object(py::none()) : int_of(m.phi);
    member["sieved_to"] = m.sieved_to;
    members.append(member);
  }
  d["members"] = members;
  return d;
}

// The inverse of block_dict: None for the ranks leaves them empty, and each factor is a pair in
// the order (p, a). Everything is copied into GMP and C++ values here, so that refute can then run
// without the GIL.
of::Block block_of(py::handle value) {
  py::dict d = py::reinterpret_borrow<py::dict>(value);
  of::Block block;
  if (!d["ranks"].is_none()) block.ranks = ranks_of(d["ranks"]);
  block.end = mpz_of(d["end"], "end");
  for (py::handle m : py::reinterpret_borrow<py::sequence>(d["members"])) {
    py::dict member = py::reinterpret_borrow<py::dict>(m);
    // A member without this key counts as completely factored, the same as one that gives 0.
    std::uint64_t const sieved_to = member.contains("sieved_to") ? u64_of(member["sieved_to"], "sieved_to") : 0;
    bool const sieved = sieved_to != 0;
    // For a sieved member phi is not read at all, since block_dict writes None there and mpz_of
    // would be handed a value that is no number.
    of::Member out{mpz_of(member["value"], "value"), {}, sieved ? mpz_class(0) : mpz_of(member["phi"], "phi")};
    if (sieved) out.sieved_to = sieved_to;
    for (py::handle f : py::reinterpret_borrow<py::sequence>(member["factors"])) {
      py::sequence pair = py::reinterpret_borrow<py::sequence>(f);
      if (pair.size() != 2) throw py::value_error("a factor is a pair (p, a)");
      mpz_class const a = mpz_of(pair[1], "an exponent");
      // Checked before the cast below, which would cut a larger exponent down to the width of
      // unsigned without notice.
      if (a < 1 || a > 1000000) throw py::value_error("an exponent must be 1 to 10^6");
      out.factors.emplace_back(mpz_of(pair[0], "a prime"), static_cast<unsigned>(a.get_ui()));
    }
    block.members.push_back(std::move(out));
  }
  return block;
}

py::object optional_int(std::optional<mpz_class> const& n) { return n ? py::object(int_of(*n)) : py::none(); }

py::dict cutoff_dict(of::Cutoff const& c) {
  py::dict d;
  d["length"] = c.length;
  d["exact"] = optional_int(c.exact);
  d["at_least"] = int_of(c.at_least);
  d["at_most"] = optional_int(c.at_most);
  d["certificate"] = c.certificate;
  return d;
}

// None becomes the empty string, which the library takes as no file. Other values go through
// Python's str(), so a pathlib path works as well as a plain string.
std::string text_or_empty(py::handle path) {
  return path.is_none() ? std::string() : py::str(path).cast<std::string>();
}

py::dict bracket_dict(of::Bracket const& b) {
  py::dict d;
  d["length"] = b.length;
  d["census_to"] = int_of(b.census_to);
  py::list entries;
  for (of::BracketEntry const& e : b.entries) {
    py::dict entry;
    entry["ranks"] = tuple_of(e.ranks);
    entry["first"] = optional_int(e.first);
    entry["at_least"] = int_of(e.at_least);
    entry["at_most"] = optional_int(e.at_most);
    entry["at_least_power_of_ten"] = e.at_least_power_of_ten;
    entry["at_most_power_of_ten"] = e.at_most_power_of_ten;
    entries.append(entry);
  }
  d["entries"] = entries;
  d["cutoff_at_least"] = int_of(b.cutoff_at_least);
  d["cutoff_at_most"] = optional_int(b.cutoff_at_most);
  d["cutoff_at_most_power_of_ten"] = b.cutoff_at_most_power_of_ten;
  d["cutoff_at_least_power_of_ten"] = b.cutoff_at_least_power_of_ten;
  return d;
}

// What a cutoff and a bracket are given: a length, the files (paths, or
// none), the search's time and node limit, and threads.
struct ProofArguments {
  std::size_t length;
  // Both are strings, so swapping them here or in proof_arguments, which fills the fields by
  // position, would still compile and hand each file to the wrong reader.
  std::string atlas, known;
  double seconds;
  std::uint64_t nodes;
  unsigned threads;
};
// Initialisers in braces are evaluated from left to right, so when several arguments are bad the
// error raised is that of the earliest field, for example the length before the nodes.
ProofArguments proof_arguments(py::handle k, py::handle atlas, py::handle known, py::handle seconds, py::handle nodes,
                               py::handle threads) {
  return ProofArguments{length_of(k),        text_or_empty(atlas), text_or_empty(known),
                        seconds_of(seconds), nodes_of(nodes),      threads_of(threads)};
}

} // namespace

// The long calls share one order: convert the arguments, make the Watch, run the library inside
// `released`, then build the Python result. No argument is named, so callers must pass them by
// position. A std::invalid_argument from the library reaches Python as ValueError through
// pybind11's own translation.
void bind_frontier(py::module_& module) {
  py::module_ m = module.def_submodule("frontier", "The frontier's library (orvane.frontier wraps it).");
  m.def("bound", [](py::object ranks, py::object nodes, py::object progress) {
    of::Ranks const r = ranks_of(ranks);
    std::uint64_t const n = nodes_of(nodes);
    // Made outside `released`, so that the callback is handed over, and the watch later destroyed,
    // while the GIL is held. It must outlive the call, which takes its Control from it.
    Watch watch(std::move(progress));
    return bound_dict(released([&] { return of::bound(r, n, watch.control(1)); }));
  });
  m.def("upper", [](py::object ranks, py::object threads, py::object progress) {
    of::Ranks const r = ranks_of(ranks);
    unsigned const t = threads_of(threads);
    Watch watch(std::move(progress));
    of::UpperEnd const end = released([&] { return of::upper_end(r, watch.control(t)); });
    py::dict d;
    // This goes through pybind11/stl.h and arrives as a list, where bound_dict gives a tuple; a
    // list cannot serve as a dict key.
    d["ranks"] = end.ranks;
    d["power_of_ten"] = end.power_of_ten;
    d["residue"] = end.residue;
    py::list ranges;
    for (auto const& [after, through] : end.ranges) ranges.append(py::make_tuple(after, through));
    d["ranges"] = ranges;
    d["z"] = end.z;
    d["truncation"] = end.truncation;
    return d;
  });
  m.def("bounds", [](py::object k, py::object nodes, py::object threads, py::object progress) {
    std::size_t const length = length_of(k);
    std::uint64_t const n = nodes_of(nodes);
    unsigned const t = threads_of(threads);
    Watch watch(std::move(progress));
    std::vector<of::Bound> const all = released([&] { return of::bounds(length, n, watch.control(t)); });
    py::list out;
    for (of::Bound const& b : all) out.append(bound_dict(b));
    return out;
  });
  m.def("certify", [](py::object k, py::object end) {
    std::size_t const length = length_of(k);
    mpz_class const e = mpz_of(end, "end");
    Watch watch{py::none()};
    return block_dict(released([&] { return of::certify(length, e, watch.control(1)); }));
  });
  m.def("certify_sieved", [](py::object k, py::object end, py::object sieved_to) {
    std::size_t const length = length_of(k);
    mpz_class const e = mpz_of(end, "end");
    mpz_class const B = mpz_of(sieved_to, "sieved_to");
    // This only makes get_ui exact. A negative bound or one too wide for unsigned long stops here;
    // 1 or 2^27 goes on to the library, which refuses it with std::invalid_argument.
    if (!B.fits_ulong_p()) throw py::value_error("the sieving bound must be 2 to 2^26");
    Watch watch{py::none()};
    return block_dict(released([&] { return of::certify_sieved(length, e, B.get_ui(), watch.control(1)); }));
  });
  m.def("refute", [](py::object block) {
    of::Block const b = block_of(block);
    Watch watch{py::none()};
    std::optional<std::string> const why = released([&] { return of::refute(b, watch.control(1)); });
    // None means that no claim failed; otherwise this is the text of the first one that did.
    return why ? py::object(py::str(*why)) : py::none();
  });
  m.def("witness", [](py::object ranks, py::object seconds, py::object below, py::object threads, py::object progress) {
    of::Ranks const r = ranks_of(ranks);
    double const s = seconds_of(seconds);
    std::optional<mpz_class> const limit =
        below.is_none() ? std::nullopt : std::optional<mpz_class>(number_of(below, "below"));
    unsigned const t = threads_of(threads);
    Watch watch(std::move(progress));
    of::WitnessSearch const found = released([&] { return of::witness(r, s, limit, watch.control(t)); });
    py::dict d;
    d["block"] = block_dict(found.block);
    d["timed_out"] = found.timed_out;
    d["designs"] = found.designs;
    d["blocks_scanned"] = found.blocks_scanned;
    d["blocks_factored"] = found.blocks_factored;
    return d;
  });
  m.def("cutoff", [](py::object k, py::object atlas, py::object known, py::object seconds, py::object nodes,
                     py::object threads, py::object progress) {
    ProofArguments const a = proof_arguments(k, atlas, known, seconds, nodes, threads);
    Watch watch(std::move(progress));
    return cutoff_dict(
        released([&] { return of::cutoff(a.length, a.atlas, a.known, a.seconds, a.nodes, watch.control(a.threads)); }));
  });
  m.def("check", [](std::string const& json, py::object threads) {
    // The JSON is already a C++ string by now, copied by pybind11 from the argument, so the check
    // reads no Python memory while the GIL is released.
    unsigned const t = threads_of(threads);
    Watch watch{py::none()};
    of::Check const checked = released([&] { return of::check(json, watch.control(t)); });
    py::dict d;
    d["holds"] = checked.holds;
    d["reason"] = checked.reason;
    // The cutoff member exists even when a bracket was checked, and then holds nothing of use, so
    // the bracket's absence is tested as well. At most one of the two keys is therefore not None.
    d["cutoff"] = checked.holds && !checked.bracket ? py::object(cutoff_dict(checked.cutoff)) : py::none();
    d["bracket"] = checked.bracket ? py::object(bracket_dict(*checked.bracket)) : py::none();
    return d;
  });
  m.def("bracket", [](py::object k, py::object atlas, py::object known, py::object seconds, py::object nodes,
                      py::object threads, py::object progress) {
    ProofArguments const a = proof_arguments(k, atlas, known, seconds, nodes, threads);
    Watch watch(std::move(progress));
    of::Bracket const b =
        released([&] { return of::bracket(a.length, a.atlas, a.known, a.seconds, a.nodes, watch.control(a.threads)); });
    return bracket_dict(b);
  });
  m.def("f_at", [](py::object n) {
    // This library call takes no Control, so it runs with the GIL held and without a watch or
    // progress.
    of::FAt const f = of::f_at(number_of(n, "n"));
    py::dict d;
    d["at_least"] = f.at_least;
    d["at_most"] = f.at_most ? py::object(py::int_(*f.at_most)) : py::none();
    return d;
  });
  m.def("f_at_text", [](std::string const& typed) {
    of::FAt f;
    try {
      // Only the library's call sits inside the try, so the prefix "n: " goes on its complaints
      // about the text alone; f is declared outside to outlive the block.
      f = of::f_at(typed);
    } catch (std::invalid_argument const& why) {
      throw py::value_error(std::string("n: ") + why.what());
    }
    py::dict d;
    d["at_least"] = f.at_least;
    d["at_most"] = f.at_most ? py::object(py::int_(*f.at_most)) : py::none();
    // n as read: an int when written out, else its exact text (2·10^200505154-1)
    bool const digits = f.n.find_first_not_of("0123456789") == std::string::npos;
    // Base 10 is spelled out because mpz_class otherwise guesses the base from the prefix and
    // would read "010" as 8. Text such as 2·10^200505154-1 stays a string, as the integer would
    // have some 200 million digits.
    d["n"] = digits ? py::object(int_of(mpz_class(f.n, 10))) : py::object(py::str(f.n));
    return d;
  });
  m.def("known_cutoffs", [] {
    py::list out;
    // The loop keeps the returned vector alive to its end, so the references into it stay valid.
    for (of::KnownCutoff const& c : of::known_cutoffs()) {
      py::dict d;
      d["length"] = c.length;
      d["at_least"] = int_of(c.at_least);
      d["at_most"] = optional_int(c.at_most);
      d["source"] = c.source;
      d["at_least_power_of_ten"] = c.at_least_power_of_ten;
      d["at_most_power_of_ten"] = c.at_most_power_of_ten;
      // An empty tower means that there is no such bound, and Python gets None for it.
      d["at_least_tower"] = c.at_least_tower.empty() ? py::object(py::none()) : py::object(py::str(c.at_least_tower));
      out.append(d);
    }
    return out;
  });
  m.def("pattern", [](py::object ranks) { return tuple_of(ranks_of(ranks)); });
  // Uses the same reader as f_at's n and witness's below, so a text is read alike in all three.
  m.def("number", [](py::object text) { return int_of(number_of(text, "the number")); });
}

} // namespace orvane_python
