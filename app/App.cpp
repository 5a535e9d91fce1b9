#include "app/App.h"

#include "framework/MessageBox.h"
#include "framework/Window.h"
#include "jobs/UploadQueueFile.h"
#include "mainwindow/ResumeForMainWindow.h"
#include "mainwindow/WindowUpload.h"
#include "common/OpenWindows.h"
#include "app/WindowLogin.h"

App::App() = default;

std::shared_ptr<App> App::Instance()
{
    return std::dynamic_pointer_cast<App>(framework::Application::instance());
}

bool App::FileClearQueue_Action()
{
    ClearFile();
    return false;
}

bool App::FileLoginToVenmarchPlinthway_Action()
{
    if (!activeLoginWindow)
        framework::Window::create<WindowLogin>()->Show();
    return false;
}

void App::ClearFile()
{
    // Upload jobs write the queue while their window is open.
    if (activeFTPUploadWindow) {
        framework::MessageBox::Show("You have some ongoing uploads, please wait and try clearing queue later.");
        return;
    }

    const auto result = UploadQueueFile::clear();
    if (result.status == UploadQueueFile::Result::Status::Written) {
        // A resume check under way works from the lines just cleared: its
        // jobs would write them back.
        if (activeUploadWindow && activeUploadWindow->resumeCheck())
            activeUploadWindow->resumeCheck()->endResumeCheck();
        framework::MessageBox::Show("Queue successfully cleared.");
    } else if (result.status == UploadQueueFile::Result::Status::Failed) {
        framework::MessageBox::Show("The queue could not be cleared; it is unchanged. " + result.message);
    }
}
