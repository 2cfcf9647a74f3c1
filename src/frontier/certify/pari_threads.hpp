// Work on several threads that call PARI's library.
#pragma once

#include <cstddef>
#include <functional>

namespace frontier {

// Runs each(i) for i = 0, 1, ..., count - 1 on up to `threads` threads, each
// on a PARI stack of its own; the indices are handed out in increasing order,
// and none after each(i) returns false (those under way finish), so the
// first index at which it stopped is the least one that asks to stop. An
// exception thrown by `each` stops the handing out too and is thrown again
// here once every thread has finished. A PARI session is opened for the call
// if none is. With one thread, everything runs on the caller's.
void on_pari_threads(std::size_t count, unsigned threads, std::function<bool(std::size_t)> const& each);

} // namespace frontier
