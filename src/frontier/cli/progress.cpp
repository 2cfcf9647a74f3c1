// Progress on standard error, on a terminal one line redrawn in place and
// elsewhere, when asked (--status), a plain line every 2 seconds: a witness
// search's passes and best block, and the patterns a table of bounds has
// done with its rate and the minutes left.
#include "progress.hpp"

#include "output.hpp"

#include <unistd.h>

namespace frontier {

namespace {

// Turns the counters of a witness search, or the number of patterns bounded so far, into one
// status line and passes it to a StatusOutput, which alone decides whether and how it appears.
// Results of the writes are ignored, so a failed status line does not end the work it describes.
std::string human(mpz_class const& n) {
  std::string const digits = n.get_str();
  // Longer numbers are cut, not rounded: 1999999 becomes "1.99e6".
  if (digits.size() <= 6) return digits;
  return digits.substr(0, 1) + "." + digits.substr(1, 2) + "e" + std::to_string(digits.size() - 1);
}

} // namespace

StatusOutput::StatusOutput(bool asked) : terminal_(::isatty(STDERR_FILENO) != 0), asked_(asked) {}

void StatusOutput::show(std::string const& line) {
  if (terminal_) {
    // Erasing to the end of the line keeps a shorter text from leaving the tail of a longer one.
    write_all(STDERR_FILENO, "\r\033[K" + line);
    return;
  }
  if (!asked_) return;
  auto const now = std::chrono::steady_clock::now();
  // A line that comes too soon is dropped, not queued, and last_ moves only when one is written.
  if (now - last_ < std::chrono::seconds(2)) return;
  last_ = now;
  write_all(STDERR_FILENO, "orvane-frontier: " + line + "\n");
}

void StatusOutput::clear() const {
  if (terminal_) write_all(STDERR_FILENO, "\r\033[K");
}

void show_progress(StatusOutput& out, SearchProgress const& progress, mpz_class const& best, double seconds_left) {
  unsigned const pass = progress.pass.load();
  out.show((progress.anchoring.load()
                ? std::string("around the anchors")
                : "pass " + std::to_string(pass) + ": classes scanned " + std::to_string(progress.pass_scanned.load()) +
                      " of " + std::to_string(progress.designs)) +
           ", blocks " + std::to_string(progress.blocks_scanned.load()) + ", factored " +
           std::to_string(progress.blocks_factored.load()) + ", best " +
           (best == 0 ? std::string("none") : human(best)) + ", " +
           std::to_string(static_cast<long>(seconds_left < 0 ? 0 : seconds_left)) + " s left");
}

BoundsProgress::BoundsProgress(std::size_t total, bool asked)
    : total_(total), out_(asked), start_(std::chrono::steady_clock::now()) {}

BoundsProgress::~BoundsProgress() { out_.clear(); }

// Call once per finished pattern, at most total_ times, as the unsigned difference below would
// wrap. With 30 of 120 done after 90 s, left is 90 / 30 * 90 = 270 s, shown as 20 a minute and
// about 4 min.
void BoundsProgress::step() {
  ++done_;
  if (!out_.shown()) return;
  out_.clear();
  if (done_ == total_) return;
  double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  double const left = seconds / static_cast<double>(done_) * static_cast<double>(total_ - done_);
  out_.show("patterns done " + std::to_string(done_) + " of " + std::to_string(total_) + ", " +
            std::to_string(static_cast<long>(static_cast<double>(done_) * 60 / seconds)) + " a minute, about " +
            std::to_string(static_cast<long>(left / 60)) + " min left");
}

void BoundsProgress::clear() const { out_.clear(); }

} // namespace frontier
