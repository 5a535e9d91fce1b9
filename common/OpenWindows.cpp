#include "common/OpenWindows.h"

// All four start empty; only the windows' own open and close handlers and the
// release at exit change them.
std::shared_ptr<WindowLogin> activeLoginWindow;
std::shared_ptr<WindowUpload> activeUploadWindow;
std::shared_ptr<WindowFTPUpload> activeFTPUploadWindow;
std::shared_ptr<WindowProgress> activeProgressWindow;
