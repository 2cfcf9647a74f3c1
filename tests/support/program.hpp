// Running a built program as a child process and capturing what it wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct ProgramResult {
  std::string out;
  std::string err;
  int status = -1;              // exit status, or 128 + signal number
  std::uint64_t peak_bytes = 0; // the child's peak resident set
};

enum class StdoutMode { pipe, closed, dev_full, pipe_closed_by_reader };

struct RunOptions {
  StdoutMode stdout_mode = StdoutMode::pipe;
  bool close_stderr = false;
  std::string working_directory;         // empty: the test's own
  unsigned long address_space_limit = 0; // bytes of RLIMIT_AS; 0: no limit
  int interrupt_after_ms = 0;            // send the signal this long after the program catches it; 0: never
  int interrupt_signal = 2;              // SIGINT
  unsigned long file_size_limit = 0;     // bytes of RLIMIT_FSIZE; 0: no limit
};

// Runs program with argv = {name, arguments...}; argv[0] is name as given.
ProgramResult run_program(std::string const& program, std::string const& name,
                          std::vector<std::string> const& arguments, RunOptions const& options = {});

// True when the programs were built with AddressSanitizer, which needs more
// address space than any small limit allows.
bool built_with_address_sanitizer();

// A fresh directory under the system's temporary directory, removed with its
// files when the object goes.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(TempDir const&) = delete;
  TempDir& operator=(TempDir const&) = delete;
  std::string const& path() const { return path_; }
  // Writes bytes to a file of that name inside the directory; returns its path.
  std::string write(std::string const& name, std::string const& bytes) const;

private:
  std::string path_;
};

} // namespace test_support
