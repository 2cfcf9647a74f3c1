#include "os_error.hpp"

#include <cstring>

namespace quorvel {
namespace {

// strerror_r comes in two shapes: the GNU one returns the message, the XSI
// one fills the buffer and returns a status. Either is taken here.
[[maybe_unused]] char const* message_of(char const* gnu_result, char const*) { return gnu_result; }
[[maybe_unused]] char const* message_of(int, char const* buffer) { return buffer; }

} // namespace

std::string describe_os_error(int error) {
  char buffer[256] = {};
  char const* message = message_of(strerror_r(error, buffer, sizeof buffer), buffer);
  return std::string(message) + " (os error " + std::to_string(error) + ")";
}

} // namespace quorvel
