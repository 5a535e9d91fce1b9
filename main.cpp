/*
 * Hands the command line to programMain and returns its result as the process's exit status.
 */
#include "app/ProgramMain.h"

int main(int argc, char** argv)
{
    return programMain(argc, argv);
}
