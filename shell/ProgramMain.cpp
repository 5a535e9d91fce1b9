/*
 * Ends the program at once with exit code 0.
 */
#include "shell/ProgramMain.h"

int programMain(int, char**)
{
    return 0;
}
