// Checkpoint files. Reading checks, in order: the magic, the format version,
// the size against the word count, the checksum, the task, and the record
// itself; the first failure is the answer, and nothing is resumed from a
// file that fails any. Cost: a pass over the record's words (8 bytes for
// each pattern seen, and each count) to write or read.
#include "checkpoint.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvane {
namespace {

constexpr std::string_view magic = "ORVANECK";
constexpr std::size_t header_words = 6; // version, from, n, lengths, counts, W
constexpr std::size_t header_bytes = magic.size() + 8 * header_words;

std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (char byte : bytes) hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001b3u;
  return hash;
}

void put_word(std::string& bytes, std::uint64_t word) {
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((word >> (8 * i)) & 0xff));
}

std::uint64_t word_at(std::string_view bytes, std::size_t at) {
  std::uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = (word << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return word;
}

std::string task_text(std::uint64_t from, std::uint64_t n, std::uint64_t lengths, bool counts) {
  std::string text = std::to_string(std::max<std::uint64_t>(from, 1)) + ".." + std::to_string(n);
  if (lengths) text += " with --length " + std::to_string(lengths);
  if (counts) text += " with --counts";
  return text;
}

// Whether the record can be where a census of the task left off.
bool fits(CensusRecord const& record, CensusTask const& task) {
  std::uint64_t const first = std::max<std::uint64_t>(task.from, 1);
  std::uint64_t const K = record.lengths.size();
  return record.first == first && record.last >= first - 1 && record.last <= task.n && record.counts == task.counts &&
         K >= starting_length(task.from, task.n, first_recorded_length, task.lengths) && K <= 20;
}

// The temporary file beside the checkpoint, named by mkostemp.
constexpr char const* temporary_suffix = ".XXXXXX";

// The directory that holds path ("." for a bare name).
std::string directory_of(std::string const& path) {
  std::size_t const slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The mode open(2) gives a new file: 0666 less the umask, read from
// /proc/self/status, or set and restored (this process's other threads
// create no files).
mode_t new_file_mode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("Umask:")) return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  mode_t const mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

} // namespace

std::string checkpoint_bytes(CensusTask const& task, CensusRecord const& record) {
  std::vector<std::uint64_t> const words = record_to_words(record);
  std::string bytes(magic);
  bytes.reserve(header_bytes + 8 * words.size() + 8);
  for (std::uint64_t word : {checkpoint_version, task.from, task.n, task.lengths, std::uint64_t{task.counts},
                             static_cast<std::uint64_t>(words.size())})
    put_word(bytes, word);
  for (std::uint64_t word : words) put_word(bytes, word);
  put_word(bytes, fnv1a(bytes));
  return bytes;
}

std::variant<CensusRecord, std::string> read_checkpoint_bytes(std::string_view bytes, CensusTask const& task) {
  if (bytes.substr(0, magic.size()) != magic.substr(0, std::min(bytes.size(), magic.size())) || bytes.empty())
    return std::string("is not an orvane checkpoint");
  if (bytes.size() < magic.size() + 8) return std::string("is truncated");
  if (std::uint64_t const version = word_at(bytes, magic.size()); version != checkpoint_version)
    return "has format version " + std::to_string(version) + ", and this orvane reads version " +
           std::to_string(checkpoint_version);
  if (bytes.size() < header_bytes + 8) return std::string("is truncated");
  std::uint64_t const W = word_at(bytes, header_bytes - 8);
  std::uint64_t const body = (bytes.size() - header_bytes - 8) / 8;
  if (W > body) return std::string("is truncated");
  if (W < body || (bytes.size() - header_bytes) % 8 != 0)
    return std::string("is corrupted (it is longer than its record)");
  std::size_t const end = bytes.size() - 8;
  if (fnv1a(bytes.substr(0, end)) != word_at(bytes, end))
    return std::string("is corrupted (its checksum does not match)");
  std::uint64_t const from = word_at(bytes, 16), n = word_at(bytes, 24), lengths = word_at(bytes, 32),
                      counts = word_at(bytes, 40);
  if (from != task.from || n != task.n || lengths != task.lengths || counts != std::uint64_t{task.counts})
    return "is for the census of " + task_text(from, n, lengths, counts != 0) + ", not of " +
           task_text(task.from, task.n, task.lengths, task.counts);
  std::vector<std::uint64_t> words(W);
  for (std::size_t i = 0; i < W; ++i) words[i] = word_at(bytes, header_bytes + 8 * i);
  std::optional<CensusRecord> record = words_to_record(words);
  if (!record || !fits(*record, task)) return std::string("is corrupted (its record cannot be read)");
  return std::move(*record);
}

CheckpointFile read_checkpoint(std::string const& path, CensusTask const& task) {
  std::string const name = "checkpoint '" + path + "'";
  int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    return {std::nullopt, "cannot read " + name + ": " + std::strerror(errno)};
  }
  struct stat status {};
  std::string bytes;
  std::optional<std::string> error;
  // The largest record: a first end and a count for every pattern of
  // lengths 1..10 and a few longer ones seen, far below 1 GiB.
  if (::fstat(fd, &status) != 0) {
    error = "cannot read " + name + ": " + std::strerror(errno);
  } else if (S_ISDIR(status.st_mode)) {
    error = "cannot use " + name + ": " + std::strerror(EISDIR);
  } else if (!S_ISREG(status.st_mode) || status.st_size > (std::int64_t{1} << 30)) {
    error = name + " is not an orvane checkpoint";
  } else {
    bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
      ssize_t const r = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        error = "cannot read " + name + ": " + std::strerror(errno);
        break;
      }
      if (r == 0) break;
      got += static_cast<std::size_t>(r);
    }
    bytes.resize(got);
  }
  ::close(fd);
  if (error) return {std::nullopt, error};
  auto read = read_checkpoint_bytes(bytes, task);
  if (auto* fault = std::get_if<std::string>(&read)) return {std::nullopt, name + " " + *fault};
  return {std::move(std::get<CensusRecord>(read)), std::nullopt};
}

std::optional<std::string> write_checkpoint(std::string const& path, std::string_view bytes) {
  std::string temporary = path + temporary_suffix;
  int const fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return std::string(std::strerror(errno));
  int error = 0;
  for (std::string_view rest = bytes; !rest.empty() && !error;) {
    ssize_t const wrote = ::write(fd, rest.data(), rest.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0)
      error = errno;
    else
      rest.remove_prefix(static_cast<std::size_t>(wrote));
  }
  // mkostemp makes the file 0600: give it the mode of the file it replaces,
  // or of a new file.
  struct stat replaced {};
  mode_t const mode = ::stat(path.c_str(), &replaced) == 0 ? replaced.st_mode & 07777 : new_file_mode();
  if (!error && ::fchmod(fd, mode) != 0) error = errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temporary.c_str());
    return std::string(std::strerror(error));
  }
  // The rename lasts only once the directory that holds it is on disk too.
  int const dir = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    if (::fsync(dir) != 0) error = errno;
    ::close(dir);
  }
  if (error) return std::string(std::strerror(error));
  return std::nullopt;
}

std::optional<std::string> checkpoint_writable(std::string const& path) {
  std::string temporary = path + temporary_suffix;
  int const fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return "cannot write checkpoint '" + path + "': " + std::strerror(errno);
  ::close(fd);
  ::unlink(temporary.c_str());
  return std::nullopt;
}

void remove_leftover_temporaries(std::string const& path) {
  std::string const directory = directory_of(path);
  std::string const name = path.substr(path.find_last_of('/') + 1) + ".";
  DIR* const listing = ::opendir(directory.c_str());
  if (listing == nullptr) return;
  while (dirent const* entry = ::readdir(listing)) {
    std::string_view const entry_name = entry->d_name;
    if (!entry_name.starts_with(name) || entry_name.size() != name.size() + 6) continue;
    std::string const leftover = directory + "/" + std::string(entry_name);
    int const fd = ::open(leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat status {};
    char head[magic.size()];
    bool const ours = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                      ::read(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head) &&
                      std::string_view(head, sizeof head) == magic;
    ::close(fd);
    if (ours) ::unlink(leftover.c_str());
  }
  ::closedir(listing);
}

} // namespace orvane
