#pragma once

// Has every main window made from now on made with its parts above it: the
// image list and launch, the resume check, the dialogs, and the closing of the
// login window it takes over from. The start installs it before any window
// opens; test programs install it as they start.
void installMainWindowMaker();
