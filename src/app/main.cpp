/*
 * Hands the command line and runProgram to launch, whose result is the exit status.
 */
#include "startup/launch.h"
#include "startup/program_loop.h"

int main(int argc, char** argv) { return kornix::startup::launch("kornix", argc, argv, kornix::startup::runProgram); }
