#include "run.hpp"

#include <malloc.h>

int main(int argc, char** argv) {
  // Every chunk of the census allocates its segment buffers (about 2 MB)
  // anew. Served from the heap rather than by fresh mappings, freed ones are
  // reused, not faulted in again page by page for each chunk.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  return orvane::main_entry(argc, argv);
}
