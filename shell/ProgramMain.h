#pragma once

// The whole life of the program; returns the process exit code.
int programMain(int argc, char** argv);
