/*
 * Hands the command line to talovex::Main and returns its result as the exit status.
 */
#include "app/entry.hpp"

int main(int argc, char** argv) { return talovex::Main(argc, argv); }
