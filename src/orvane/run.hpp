// The census program's entry: arguments in, report out.
#pragma once

namespace orvane {

// Exit statuses: 0 success, 1 a run that could not finish (memory, output),
// 2 a usage error.
int main_entry(int argc, char const* const* argv);

} // namespace orvane
