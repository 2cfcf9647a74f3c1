/*
 * Runs main_entry with its default census, verify_cutoff; its result becomes the exit status.
 */
#include "run.hpp"

int main(int argc, char** argv) { return quorvel::main_entry(argc, argv); }
