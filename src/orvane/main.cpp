/*
 * Passes the command line to main_entry and exits with its result.
 */
#include "run.hpp"

int main(int argc, char** argv) { return orvane::main_entry(argc, argv); }
