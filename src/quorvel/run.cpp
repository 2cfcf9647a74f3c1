// Front end of the verifier: the usage test, the calling order read_claim ->
// check_claim -> verify_cutoff, and the output step.
#include "run.hpp"

#include "claim.hpp"
#include "os_error.hpp"
#include "verify_cutoff.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace quorvel {
namespace {

Report fail(std::string const& text) { return {Stream::standard_error, "FAIL: " + text + "\n", 1}; }

Report run_checked(char const* path, Census census) {
  OrFailure<Claim> claim = read_claim(path);
  if (auto* failure = std::get_if<Failure>(&claim)) return fail(failure->text);
  auto [k, cutoff] = std::get<Claim>(claim);

  OrFailure<std::uint64_t> total = check_claim(k, cutoff);
  if (auto* failure = std::get_if<Failure>(&total)) return fail(failure->text);

  Verdict verdict = census(k, cutoff, std::get<std::uint64_t>(total));
  if (auto* failure = std::get_if<Failure>(&verdict)) return fail(failure->text);
  return {Stream::standard_output, std::get<Pass>(verdict).text + "\n", 0};
}

// Writes all of text to fd. Returns 0, or the errno of a write that failed;
// a closed descriptor counts as written.
int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t wrote = ::write(fd, text.data(), text.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno == EBADF ? 0 : errno;
    }
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return 0;
}

// A standard descriptor that is closed at start is pointed at /dev/null, so
// that the candidate file can never be opened as descriptor 1 or 2.
void guard_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = ::open("/dev/null", O_RDWR);
    if (opened != fd && opened >= 0) ::close(opened);
  }
}

} // namespace

Report run(std::span<char const* const> arguments, Census census) {
  if (arguments.size() != 2) {
    std::string name = arguments.empty() ? "quorvel" : arguments[0];
    return {Stream::standard_error, "FAIL: usage: " + name + " CANDIDATE.txt\n", 1};
  }
  try {
    return run_checked(arguments[1], census);
  } catch (std::bad_alloc const&) {
    return fail("out of memory");
  }
}

int deliver(Report const& report) {
  int fd = report.stream == Stream::standard_output ? STDOUT_FILENO : STDERR_FILENO;
  int error = write_all(fd, report.line);
  if (error == 0) return report.status;
  if (report.stream == Stream::standard_output) {
    write_all(STDERR_FILENO, "FAIL: cannot write result: " + describe_os_error(error) + "\n");
  }
  return 1;
}

int main_entry(int argc, char const* const* argv, Census census) {
  guard_standard_descriptors();
  std::signal(SIGPIPE, SIG_IGN);
  return deliver(run(std::span(argv, static_cast<std::size_t>(argc)), census));
}

} // namespace quorvel
