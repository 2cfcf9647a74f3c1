// Reads a candidate file whole with the POSIX calls, so that a failure is
// described by the errno the system really reported, then decodes it as
// UTF-8 and splits it into tokens at the 25 White_Space code points.
// Cost: one read of the file into memory and one linear pass over its bytes.
#include "candidate_text.hpp"

#include "os_error.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <new>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {
namespace {

Failure cannot_read(std::string const& description) { return Failure{"cannot read candidate: " + description}; }

// Closes the descriptor on every way out of the read.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::size_t size_hint(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return 0;
  return static_cast<std::size_t>(info.st_size);
}

std::uint64_t limit_of(int resource) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return limit.rlim_cur;
}

// The memory this process may still fill: MemAvailable, and the limits on
// its address space and data.
std::uint64_t memory_for_text() {
  std::uint64_t available = UINT64_MAX;
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  std::string rest;
  while (meminfo >> key >> kib && std::getline(meminfo, rest))
    if (key == "MemAvailable:") available = kib * 1024;
  return std::min({available, limit_of(RLIMIT_AS), limit_of(RLIMIT_DATA)});
}

// Reads to the end of fd; returns 0 or the errno of the failed read. A file
// whose size says it cannot fit in memory (a sparse one, say) is refused
// before a byte of it is read; the size is otherwise only a hint.
int read_all(int fd, std::string& text) {
  std::size_t const hint = size_hint(fd);
  if (hint >= memory_for_text() || hint >= text.max_size()) throw std::bad_alloc();
  std::size_t length = 0;
  // One byte past the hint, so that a file of the hinted size ends with a
  // read of 0 bytes rather than a doubling of the buffer.
  text.resize(hint + 1);
  for (;;) {
    if (length == text.size()) text.resize(text.size() * 2);
    ssize_t got = ::read(fd, text.data() + length, text.size() - length);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  text.resize(length);
  return 0;
}

} // namespace

OrFailure<std::string> read_candidate_text(char const* path) {
  Descriptor file{::open(path, O_RDONLY | O_CLOEXEC)};
  while (file.fd < 0 && errno == EINTR) file.fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (file.fd < 0) return cannot_read(describe_os_error(errno));
  try {
    std::string text;
    if (int error = read_all(file.fd, text)) return cannot_read(describe_os_error(error));
    return text;
  } catch (std::bad_alloc const&) {
    return cannot_read("out of memory");
  } catch (std::length_error const&) { // a buffer past what a string can hold
    return cannot_read("out of memory");
  }
}

bool is_white_space(char32_t cp) {
  if (cp <= 0x20) return cp == 0x20 || (cp >= 0x09 && cp <= 0x0D);
  if (cp < 0x85) return false;
  if (cp == 0x85 || cp == 0xA0 || cp == 0x1680) return true;
  if (cp >= 0x2000 && cp <= 0x200A) return true;
  return cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

namespace {

// Decodes the code point that starts at text[i] and advances i past it.
// Returns false for every ill-formed sequence: a stray continuation byte, a
// truncated sequence, an overlong form, a surrogate or a value above U+10FFFF.
bool decode(std::string_view text, std::size_t& i, char32_t& cp) {
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) {
    cp = lead;
    i += 1;
    return true;
  }
  std::size_t length;
  char32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, cp = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, cp = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, cp = lead & 0x07u;
  } else {
    return false; // continuation byte, C0/C1 overlong lead, or F5..FF
  }
  if (text.size() - i < length) return false;
  for (std::size_t k = 1; k < length; ++k) {
    unsigned char next = byte(i + k);
    if ((next & 0xC0u) != 0x80u) return false;
    cp = (cp << 6) | (next & 0x3Fu);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += length;
  return true;
}

} // namespace

std::optional<TokenScan> scan_tokens(std::string_view text) {
  TokenScan scan;
  std::size_t start = 0;
  bool in_token = false;
  auto close_token = [&](std::size_t end) {
    std::string_view token = text.substr(start, end - start);
    if (scan.count == 0) scan.first = token;
    if (scan.count == 1) scan.second = token;
    ++scan.count;
    in_token = false;
  };
  for (std::size_t i = 0; i < text.size();) {
    std::size_t at = i;
    char32_t cp;
    if (!decode(text, i, cp)) return std::nullopt;
    if (is_white_space(cp)) {
      if (in_token) close_token(at);
    } else if (!in_token) {
      in_token = true;
      start = at;
    }
  }
  if (in_token) close_token(text.size());
  return scan;
}

} // namespace quorvel
