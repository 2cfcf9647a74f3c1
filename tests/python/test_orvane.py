"""The Python package orvane against the command line on the same inputs, its
errors, and Ctrl-C. Run by CTest with ORVANE, ORVANE_FRONTIER and ORVANE_DOCS
set to the programs and the documents, and PYTHONPATH to the built package."""

import json
import os
import signal
import subprocess
import sys
import textwrap

import pytest

import orvane
from orvane import frontier

ORVANE = os.environ["ORVANE"]
FRONTIER = os.environ["ORVANE_FRONTIER"]
DOCS = os.environ["ORVANE_DOCS"]
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures")
C5 = 274111356437750824001083012444029198723461269297270734908


def run_json(*arguments):
    return json.loads(subprocess.run(arguments, check=True, capture_output=True, text=True).stdout)


def as_ints(value):
    """The command line's JSON with its numbers as ints (it writes big ones as strings)."""
    if isinstance(value, str) and value.isdigit():
        return int(value)
    if isinstance(value, list):
        return [as_ints(v) for v in value]
    if isinstance(value, dict):
        return {k: v if k == "reason" else as_ints(v) for k, v in value.items()}
    return value


# (n, start, length, counts): the census, the atlas, the counts and a window.
CENSUS_CASES = [
    (1000, 1, None, False),
    ("2e6", 1, None, True),
    (10**6, 5 * 10**5, None, False),
    (10**5, 1, 6, True),
    (0, 1, None, False),
]


@pytest.mark.parametrize("n,start,length,counts", CENSUS_CASES)
def test_census_equals_the_command_line(n, start, length, counts):
    arguments = [ORVANE, "--json", "--atlas", str(n)] + (["--from", str(start)] if start != 1 else [])
    if length is not None:
        arguments += ["--length", str(length)]
    if counts:
        arguments.append("--counts")
    expected = as_ints(run_json(*arguments))
    c = orvane.census(n, start=start, length=length, counts=counts, threads=2)
    assert c.to_dict() == expected
    assert c.F == expected["f"]
    assert list(c.cutoffs.values()) == expected["cutoffs"]


def test_census_is_the_same_at_any_thread_count_and_from_typed_numbers():
    one = orvane.census(300000, threads=1, counts=True)
    assert orvane.census("3e5", threads=2, counts=True) == one
    assert orvane.census("2^18+37856", threads=3, counts=True) == one


def test_census_atlas_keys_are_rank_tuples_and_values_ints():
    c = orvane.census(10**6)
    assert c.atlas[3][(0, 2, 1)] == 8
    assert c.atlas[4][(3, 2, 1, 0)] is None or isinstance(c.atlas[4][(3, 2, 1, 0)], int)
    assert len(c.atlas[4]) == 24


def test_progress_is_called_with_done_and_total():
    seen = []
    orvane.census(3 * 10**7, threads=2, progress=lambda done, total: seen.append((done, total)))
    assert all(0 <= done <= total for done, total in seen)


@pytest.mark.parametrize(
    "call,error",
    [
        (lambda: orvane.census(-1), ValueError),
        (lambda: orvane.census("ten"), ValueError),
        (lambda: orvane.census(2**64), ValueError),
        (lambda: orvane.census(10, start=20), ValueError),
        (lambda: orvane.census(10, start=0), ValueError),
        (lambda: orvane.census(1.5), TypeError),
        (lambda: orvane.census(True), TypeError),
        (lambda: orvane.census(10, length=11), ValueError),
        (lambda: orvane.census(10, threads=0), ValueError),
        (lambda: frontier.bound((0, 0, 1)), ValueError),
        (lambda: frontier.bound(range(9)), ValueError),
        (lambda: frontier.bound("[1, 0"), ValueError),
        (lambda: frontier.bound((1, 0), nodes=0), ValueError),
        (lambda: frontier.bounds(1), ValueError),
        (lambda: frontier.bounds(-1), ValueError),
        (lambda: frontier.bounds("5"), TypeError),
        (lambda: frontier.certify(-5, 10), ValueError),
        (lambda: frontier.witness((1, 0), seconds="ten"), TypeError),
        (lambda: frontier.certify(5, 3), ValueError),
        (lambda: frontier.certify((0, 1, 2), 315), ValueError),
        (lambda: frontier.witness((1, 0), seconds=-1), ValueError),
        (lambda: frontier.cutoff(4, atlas="/nonexistent/atlas.json"), ValueError),
        (lambda: frontier.check({"length": 4}), frontier.CertificateError),
        (lambda: frontier.check("/nonexistent/cutoff.json"), OSError),
        (lambda: frontier.F(-1), ValueError),
        (lambda: frontier.F("10^^3"), ValueError),
        (lambda: frontier.F("10^200505154-10^30000"), ValueError),
        # A block is a Block or a dict as a witness file has it; a certificate a path or a dict.
        (lambda: frontier.refute(5), TypeError),
        (lambda: frontier.refute(None), TypeError),
        (lambda: frontier.refute([1, 2]), TypeError),
        (lambda: frontier.refute({}), ValueError),
        (lambda: frontier.refute({"ranks": [0, 1], "end": "5", "members": [{"value": "4"}, {"value": "5"}]}),
         ValueError),
        (lambda: frontier.refute({"ranks": [0, 1], "end": "5", "members": [
            {"value": "4", "factors": [[2, 2]], "phi": None, "sieved_to": 2**64},
            {"value": "5", "factors": [[5, 1]], "phi": "4"}]}), ValueError),
        (lambda: frontier.refute({"ranks": [0, 1], "end": "5", "members": [
            {"value": "4", "factors": [[2, 2]], "phi": None, "sieved_to": -1},
            {"value": "5", "factors": [[5, 1]], "phi": "4"}]}), ValueError),
        (lambda: frontier.check(5), TypeError),  # never a file descriptor
        (lambda: frontier.check(0), TypeError),
        (lambda: frontier.check(None), TypeError),
    ],
)
def test_bad_input_raises(call, error):
    with pytest.raises(error):
        call()


def test_an_atlas_is_confirmed_before_a_bracket_rests_on_it(tmp_path):
    atlas = subprocess.run([ORVANE, "--atlas", "--json", "--length", "3", "1000"], check=True, capture_output=True,
                           text=True).stdout
    assert '{"ranks": [2, 1, 0], "first": "315"}' in atlas
    assert frontier.bracket(3, _write(tmp_path, "honest.json", atlas)).cutoff_at_most == 315
    moved = _write(tmp_path, "moved.json", atlas.replace('"first": "315"', '"first": "525"'))
    with pytest.raises(ValueError, match=r"first sees \[2, 1, 0\] at 315, not where the atlas says"):
        frontier.bracket(3, moved)


def test_a_bracket_printed_by_the_command_line_is_checked_as_a_certificate(tmp_path):
    atlas = _write(tmp_path, "atlas-3.json", subprocess.run([ORVANE, "--atlas", "--json", "--length", "3", "1000"],
                                                            check=True, capture_output=True, text=True).stdout)
    printed = run_json(FRONTIER, "--bracket", "3", "--atlas", atlas, "--json")
    checked = frontier.check(printed)
    assert isinstance(checked, frontier.Bracket)
    assert checked == frontier.bracket(3, atlas)
    moved = json.loads(json.dumps(printed))
    moved["cutoff_at_least"] = "316"
    with pytest.raises(frontier.CertificateError, match="not the 316 claimed"):
        frontier.check(moved)


def _write(directory, name, text):
    path = directory / name
    path.write_text(text)
    return str(path)


def test_a_census_past_memory_raises_memory_error():
    # Under 512 MiB of address space, a census of length 10 with counts (about
    # 700 MiB) does not fit; should it start, its first progress report ends it.
    script = textwrap.dedent(
        """
        import resource, orvane
        resource.setrlimit(resource.RLIMIT_AS, (1 << 29, 1 << 29))
        def started(done, total):
            raise SystemExit("the census started")
        try:
            orvane.census(10**12, length=10, counts=True, threads=2, progress=started)
        except MemoryError as error:
            print("MemoryError:", error)
        """
    )
    out = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=120)
    assert out.stdout.startswith("MemoryError: the census needs "), out.stdout + out.stderr


@pytest.mark.parametrize("k", [4, 5])
def test_bounds_equal_the_command_line(k):
    expected = as_ints(run_json(FRONTIER, "--bounds", str(k), "--json"))
    found = frontier.bounds(k, threads=2)
    assert [list(b.ranks) for b in found] == [p["ranks"] for p in expected["patterns"]]
    assert [(b.below, b.reason) for b in found] == [(p["below"], p["reason"]) for p in expected["patterns"]]
    assert max(b.below for b in found) == expected["cutoff_at_least"]
    one = expected["patterns"][7]
    assert frontier.bound(one["ranks"]).below == one["below"]


def test_a_witness_is_certified_again_from_scratch():
    block = frontier.witness("[0, 1, 2, 3, 4]", seconds=5, threads=2)
    assert block is not None and block.ranks == (0, 1, 2, 3, 4)
    assert frontier.refute(block) is None
    assert frontier.refute(block.to_dict()) is None
    assert frontier.certify((0, 1, 2, 3, 4), block.end) == block
    # no block of the order ends below its proven bound
    assert block.end >= frontier.bound((0, 1, 2, 3, 4)).below
    wrong = block.to_dict()
    wrong["members"][2]["phi"] = str(int(wrong["members"][2]["phi"]) + 2)
    assert frontier.refute(wrong) is not None


def test_a_sieved_witness_named_by_its_bound_is_derived_and_checked_again():
    with open(os.path.join(FIXTURES, "frontier", "witness-7-21094-digits-by-bound.json")) as file:
        named = json.load(file)[0]
    assert frontier.refute(named) is None  # its end of 21094 digits read past CPython's 4300
    end = 0
    for digit in named["end"].encode():
        end = end * 10 + digit - 48
    block = frontier.certify(named["ranks"], end, sieved_to=named["sieved_to"])
    assert block is not None and all(m.sieved_to == 1 << 24 for m in block.members)
    assert frontier.refute(block) is None
    for ranks, why in [((0, 1, 3, 2, 6, 4, 5), "lemma 6's bounds of the totients do not prove the order claimed"),
                       (None, "a sieved witness proves an order, never a tie")]:
        assert frontier.refute(dict(named, ranks=ranks)) == why
    with pytest.raises(ValueError):
        frontier.certify(7, end, sieved_to=1)


def test_the_cutoff_of_length_4_equals_the_command_line(tmp_path):
    atlas = tmp_path / "atlas-4.json"
    atlas.write_text(subprocess.run([ORVANE, "--atlas", "--json", "--length", "4", "2e8"], check=True,
                                    capture_output=True, text=True).stdout)
    expected = run_json(FRONTIER, "--cutoff", "4", "--atlas", str(atlas), "--json")
    found = frontier.cutoff(4, atlas=atlas, threads=2)
    assert found.exact == 185910725
    assert found.certificate == expected
    assert frontier.check(found.certificate).exact == 185910725
    tampered = dict(found.certificate, cutoff="185910726")
    with pytest.raises(frontier.CertificateError, match="not the one claimed"):
        frontier.check(tampered)


@pytest.mark.parametrize("n", ["1", "314", "315", "185910724", "10^30", str(C5 - 1), str(C5), "10^900", "10^1200", "10^4000",
                               "10^(10^6)", "9.99·10^200541766", "10^200541767", "2*10^200541767-1",
                               "10^200541766+1", "10^200541767-1", "10^(3)"])
def test_f_at_equals_the_command_line(n):
    expected = run_json(FRONTIER, "--at", n, "--json")
    found = frontier.F(n)
    assert (found.value, found.at_least, found.at_most) == (expected["f"], expected["f_at_least"],
                                                            expected["f_at_most"])
    assert found.n == (int(expected["n"]) if expected["n"].isdigit() else expected["n"])  # n as read


def test_sums_beside_powers_are_read_as_sums():
    assert frontier.F("2*10^200541767-1").n == "2·10^200541767-1"
    assert (frontier.F("2*10^200541767-1").at_most, frontier.F("10^200541766+1").value) == (7, 6)
    assert (frontier.F("10^10090116533-1").at_least, frontier.F("10^10090116533").value) == (6, 7)


def test_large_ints_pass_exactly():
    big = 2**20000 + 1  # past CPython's 4300 digits of decimal conversion
    assert frontier.number(big) == big
    assert frontier.number("2^20000+1") == big
    assert frontier.F(big).at_least >= 5
    assert frontier.F(10**20000).at_least == 6
    assert frontier.F(10**20000 + 1).value == 6  # an int is exact at any size


@pytest.mark.slow
def test_the_certificate_of_length_5_holds():
    path = os.path.join(DOCS, "cutoff-5.json")
    assert frontier.check(path, threads=2).exact == C5
    with open(path) as f:
        certificate = json.load(f)
    certificate["costly"][0]["first"]["members"][0]["phi"] = "2"
    with pytest.raises(frontier.CertificateError):
        frontier.check(certificate, threads=2)


@pytest.mark.slow
def test_the_bracket_of_length_7_has_its_lower_end_in_logarithms():
    bracket = frontier.bracket(7, os.path.join(DOCS, "atlas-7.json"), seconds=0, nodes=0, threads=2)
    assert (bracket.cutoff_at_least_power_of_ten, bracket.cutoff_at_most) == (200541767, None)
    dearest = next(e for e in bracket.entries if e.ranks == (0, 1, 3, 2, 4, 6, 5))
    assert (dearest.first, dearest.at_least_power_of_ten) == (None, 200541767)
    seen = [e for e in bracket.entries if e.first is not None]
    assert len(seen) == 627 and all(e.at_least == e.first == e.at_most for e in seen)


# A long call, Ctrl-C after a second: KeyboardInterrupt, and the process ends
# (no thread left running behind). The timeout only says the stop came at all.
INTERRUPTED = [
    "orvane.census(10**13, threads=2)",
    "orvane.frontier.bounds(6, threads=2)",
    "orvane.frontier.witness((0, 1, 2, 3, 4, 5), seconds=600, threads=2)",
    # Minutes of reading (every sieved witness verified again), then searches.
    f"orvane.frontier.bracket(6, {os.path.join(DOCS, 'atlas-6.json')!r}, known={os.path.join(DOCS, 'witnesses-6.json')!r}, threads=2)",
    # The witnesses, the searches, the bounds and the anchors' proof, each stoppable.
    f"orvane.frontier.cutoff(5, known={os.path.join(DOCS, 'witnesses-5.json')!r}, seconds=1, threads=2)",
]


@pytest.mark.parametrize("call", INTERRUPTED)
def test_ctrl_c_stops_a_long_call(call):
    script = f"import orvane, orvane.frontier, sys\nprint('started', flush=True)\n{call}\n"
    process = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True, env=os.environ)
    assert process.stdout.readline() == "started\n"
    try:
        process.wait(timeout=1.5)
    except subprocess.TimeoutExpired:
        pass
    process.send_signal(signal.SIGINT)
    _, err = process.communicate(timeout=30)  # the stop comes within about a second; minutes before, in places
    assert err.rstrip().endswith("KeyboardInterrupt"), err
    assert process.returncode != 0


def test_a_census_of_years_says_so_first():
    class Stop(Exception):
        pass

    def stop(done, total):
        raise Stop

    with pytest.warns(orvane.LongRunWarning, match="a census of 1e.13 values takes roughly 12 hours on 1 thread"):
        with pytest.raises(Stop):
            orvane.census(10**13, threads=1, progress=stop)
    import warnings as w

    with w.catch_warnings():
        w.simplefilter("error")
        orvane.census(10**6, threads=2)


def test_huge_numbers_print_short_and_stay_exact():
    f = frontier.F(10**5000)
    assert repr(f) == "FAt(n=1.000·10^5000, at_least=6, at_most=6)"
    assert f.n == 10**5000
    six = frontier.known_cutoffs()[5]
    assert str(six).startswith("KnownCutoff(length=6, at_least=4.431·10^1125, at_most=1.942·10^3494, ")
    assert six.at_least_power_of_ten is None  # no power of ten: None, not 0
    seven = frontier.known_cutoffs()[6]
    assert (seven.at_least_power_of_ten, seven.at_most) == (200541767, None)
    assert frontier.F(10**20000).value == 6  # F(n) = 6 from length 6's upper end on, past the largest n it takes
    assert [frontier.short(n) for n in (0, 10**60 - 1, 10**60, 2**20000, -(10**70))] == [
        "0", "9" * 60, "1.000·10^60", "3.980·10^6020", "-1.000·10^70"]  # as the command line shows them


def test_help_shows_the_signatures():
    import inspect

    assert str(inspect.signature(orvane.census)).startswith("(n: 'Number', start: 'Number' = 1")
    assert "KeyboardInterrupt" in orvane.census.__doc__


def test_upper_ends_agree_with_the_command_line():
    table = run_json(FRONTIER, "--upper", "[0, 1, 3, 2]", "--json")["patterns"][0]
    found = frontier.upper("[0, 1, 3, 2]")
    assert (found.power_of_ten, found.residue, [list(r) for r in found.ranges], found.z, found.truncation) == \
        (int(table["upper_end"][3:]), table["residue"], table["ranges"], table["z"], table["truncation"])
    with pytest.raises(ValueError):
        frontier.upper([0, 0, 1])
