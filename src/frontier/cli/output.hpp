#pragma once

#include "stop_signals.hpp"

#include <string>
#include <string_view>

namespace frontier {

// Writes all of text to fd; 0 or the errno of the failed write.
int write_all(int fd, std::string_view text);

// Writes text to standard output; on failure says so on standard error and returns 1.
int print(std::string const& text);

// "orvane-frontier: error: WHY" on standard error; status 1.
int fail(std::string const& why);

// After a stop signal: says so on standard error, and the status to end with.
int interrupted(std::string const& what, int signal = stop_signal());

} // namespace frontier
