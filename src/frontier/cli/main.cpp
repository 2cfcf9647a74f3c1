// orvane-frontier: the program on one process, its searches on its threads.
#include "entry.hpp"

int main(int argc, char** argv) { return frontier::main_entry(argc, argv, frontier::Launch{}); }
