/*
 * Hands the command line to runVellora and returns its result as the process exit code.
 */
#include "app/vellora_program.h"

int main(int argc, char* argv[])
{
    return vellora::runVellora(argc, argv);
}
