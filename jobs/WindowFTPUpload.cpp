#include "jobs/WindowFTPUpload.h"

#include "framework/MenuItem.h"
#include "shell/MenuBar1.h"
#include "shell/OpenWindows.h"

WindowFTPUpload::WindowFTPUpload() = default;
WindowFTPUpload::~WindowFTPUpload() = default;

void WindowFTPUpload::Event_Open()
{
    FileLoginToVenmarchPlinthway()->setAutoEnable(false);
    activeFTPUploadWindow = std::static_pointer_cast<WindowFTPUpload>(shared_from_this());
    FileClearQueue()->setAutoEnable(false);
}

void WindowFTPUpload::Event_Close()
{
    FileClearQueue()->setAutoEnable(true);
    activeFTPUploadWindow.reset();
    if (!activeUploadWindow)
        FileLoginToVenmarchPlinthway()->setAutoEnable(true);
}
