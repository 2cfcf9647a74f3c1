/*
 * Runs a program as a child process, shapes its streams, limits and directory between fork and
 * exec, and gathers its output, status and peak memory. The parent closes its write ends, drains
 * the pipes to their end and only then reaps the child. A signal, if asked for, comes from a
 * second thread, since the first is busy draining. TempDir supplies scratch directories that go
 * with their object.
 */
#include "program.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace test_support {
namespace {

// Reads both pipes until each reaches its end.
void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open_count = (out_fd >= 0) + (err_fd >= 0);
  if (out_fd < 0) fds[0].fd = -1;
  // Both pipes are served together: reading one to its end first could leave the child blocked on
  // the other once that filled.
  while (open_count > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // poll skips negative descriptors, so a finished stream no longer wakes the loop.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
}

// Waits until the child catches the signal (its handler is installed, so a
// signal sent now is the program's to handle, however slowly it started), or
// until it has ended, or 30 s.
void wait_until_caught(pid_t pid, int signal) {
  auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::string const status_path = "/proc/" + std::to_string(pid) + "/status";
  std::string const exe_path = "/proc/" + std::to_string(pid) + "/exe";
  std::error_code error; // before exec, the child is a copy of this process and has its handlers
  std::filesystem::path const tests_exe = std::filesystem::read_symlink("/proc/self/exe", error);
  while (std::chrono::steady_clock::now() < give_up) {
    std::ifstream status(status_path);
    std::string line;
    bool caught = false;
    bool running = static_cast<bool>(status);
    while (std::getline(status, line)) {
      // An ended child stays a zombie until wait4 reaps it, so its status file still opens and the
      // state has to be checked.
      if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos) running = false;
      // SigCgt is a hexadecimal mask with signal s at bit s - 1: SIGINT (2) is caught when bit 1
      // is set, as in mask 2.
      if (line.rfind("SigCgt:", 0) == 0) caught = (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    }
    bool const executed = std::filesystem::read_symlink(exe_path, error) != tests_exe;
    if ((caught && executed) || !running) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

} // namespace

ProgramResult run_program(std::string const& program, std::string const& name,
                          std::vector<std::string> const& arguments, RunOptions const& options) {
  int out_pipe[2] = {-1, -1};
  int err_pipe[2];
  bool const piped =
      options.stdout_mode == StdoutMode::pipe || options.stdout_mode == StdoutMode::pipe_closed_by_reader;
  if (piped && ::pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  if (options.stdout_mode == StdoutMode::pipe_closed_by_reader) {
    // The reader is gone before the program starts, so its first write fails
    // whatever the timing (closing after the fork let a quick program write
    // into the pipe first).
    ::close(out_pipe[0]);
    out_pipe[0] = -1;
  }
  if (::pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");

  // Built before the fork, so the child need not allocate. The pointers borrow from name and
  // arguments, which outlive the execv call.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(name.c_str()));
  for (auto const& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int null_in = ::open("/dev/null", O_RDONLY);
    ::dup2(null_in, 0);
    switch (options.stdout_mode) {
    case StdoutMode::pipe:
    case StdoutMode::pipe_closed_by_reader: ::dup2(out_pipe[1], 1); break;
    case StdoutMode::closed: ::close(1); break;
    // Each write to /dev/full fails as if the disk were full.
    case StdoutMode::dev_full: ::dup2(::open("/dev/full", O_WRONLY), 1); break;
    }
    if (options.close_stderr) {
      ::close(2);
    } else {
      ::dup2(err_pipe[1], 2);
    }
    for (int fd = 3; fd < 64; ++fd) ::close(fd);
    // Limits set in the child survive execv and leave the calling process as it was.
    if (options.address_space_limit != 0) {
      rlimit limit{options.address_space_limit, options.address_space_limit};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    if (options.file_size_limit != 0) {
      rlimit limit{options.file_size_limit, options.file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // _exit skips the exit handlers and unflushed buffers copied from the parent. Status 126 means
    // the directory could not be entered, 127 that execv failed.
    if (!options.working_directory.empty() && ::chdir(options.working_directory.c_str()) != 0) ::_exit(126);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  // While the parent held a write end, drain would never see the end of that pipe.
  if (out_pipe[1] >= 0) ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  std::thread interrupter;
  if (options.interrupt_after_ms > 0)
    interrupter = std::thread([pid, delay = options.interrupt_after_ms, signal = options.interrupt_signal] {
      // SIGKILL cannot be caught, so waiting for a handler would last until the child ended or the
      // time ran out.
      if (signal != SIGKILL) wait_until_caught(pid, signal);
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      ::kill(pid, signal);
    });

  ProgramResult result;
  drain(out_pipe[0], err_pipe[0], result.out, result.err);
  int wait_status = 0;
  rusage usage{};
  while (::wait4(pid, &wait_status, 0, &usage) < 0 && errno == EINTR) {
  }
  // Linux gives ru_maxrss in KiB: 2048 becomes 2097152 bytes.
  result.peak_bytes = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
  if (interrupter.joinable()) interrupter.join();
  // A child ended by SIGINT gives 128 + 2 = 130.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  return result;
}

bool built_with_address_sanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvane-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name only after this call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload reports failure without throwing, as a destructor must not throw.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(std::string const& name, std::string const& bytes) const {
  std::string file = path_ + "/" + name;
  // The temporary stream closes at the end of this statement, so the bytes are flushed before the
  // path is returned.
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

} // namespace test_support
