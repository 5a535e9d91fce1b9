#pragma once

#include "common/PluginFunctions.h"

// The whole life of the program; returns the process exit code.
int programMain(int argc, char** argv);

// The steps of the start and the end, in the order programMain runs them;
// tests run them without the event loop.
void registerClasses();
// Installs the exception hook, runs initializeApplication, the framework
// initialisation with defaultWindowCallback, then the event loop.
int startApplication();
// External classes, plugin components and the plugin function table, the
// main window's maker, initializeModules, createApplicationObject,
// installMenuHandlers.
void initializeApplication();
void initializeModules();
void createApplicationObject();
void installMenuHandlers();
void defaultWindowCallback();
void openDefaultWindow();
// Releases the menu bar, the file types and the four window references.
void releaseGlobals();
