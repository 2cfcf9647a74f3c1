// quorvel with the plain census: same front end, same texts.
#include "quorvel_reference.hpp"
#include "run.hpp"

int main(int argc, char** argv) { return quorvel::main_entry(argc, argv, quorvel_reference::verify_cutoff); }
