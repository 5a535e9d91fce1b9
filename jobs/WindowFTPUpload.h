#pragma once

#include "framework/Window.h"

// The uploads window: one row per upload job. While it is open it is
// activeFTPUploadWindow, the jobs may write the upload queue, and neither the
// login command nor "Clear Queue" is available.
class WindowFTPUpload final : public framework::Window {
public:
    WindowFTPUpload();
    ~WindowFTPUpload() override;

    void Event_Open() override;
    void Event_Close() override;
};
