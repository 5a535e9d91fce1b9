#pragma once

#include <memory>

// The open windows find each other only through these four references. Each
// window stores itself here when it opens and clears its entry when it
// closes; every other user tests for null before touching the window.
//
// Where the classes live: app/WindowLogin.h, mainwindow/WindowUpload.h,
// jobs/WindowFTPUpload.h, resume/WindowProgress.h.
class WindowLogin;
class WindowUpload;
class WindowFTPUpload;
class WindowProgress;

extern std::shared_ptr<WindowLogin> activeLoginWindow;
extern std::shared_ptr<WindowUpload> activeUploadWindow;
extern std::shared_ptr<WindowFTPUpload> activeFTPUploadWindow;
extern std::shared_ptr<WindowProgress> activeProgressWindow;
