/*
 * Returns at once from both functions, ignoring the arguments and changing nothing.
 */
#include "shell/Utilities.h"

void waitSeconds(double, double)
{
}

void deleteFolderContents(const std::shared_ptr<framework::FolderItem>&)
{
}
