#pragma once

#include <string>

namespace quorvel {

// "<the C library's message for error> (os error <error>)", untranslated.
std::string describe_os_error(int error);

} // namespace quorvel
