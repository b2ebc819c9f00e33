/*
 * Hands the command line to PreviewMain and returns its result as the exit status.
 */
#include "preview/preview_cli.hpp"

int main(int argc, char** argv) { return talovex::PreviewMain(argc, argv); }
