/*
 * Runs the application's commands for clearing the saved upload queue and for opening the login
 * window. Clearing goes through the working folder that QueueFiles supplies and swaps the queue
 * file's content for an empty text. Shared window references decide whether each command may
 * proceed.
 */
#include "shell/App.h"

#include "framework/AtomicRewrite.h"
#include "framework/FolderItem.h"
#include "framework/MessageBox.h"
#include "framework/Window.h"
#include "shell/OpenWindows.h"
#include "shell/QueueFiles.h"
#include "shell/WindowLogin.h"

App::App() = default;

// The result is null when the running application object is not an App.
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

    // The folder is null when Documents is absent or start-up refused the folder; then nothing is
    // cleared and no message appears.
    auto folder = QueueFiles::workingFolder();
    if (!folder || !folder->Exists() || !folder->Directory())
        return;
    auto queue = folder->Child(QueueFiles::queueName);
    if (!queue || !queue->Exists() || queue->Directory())
        return;
    auto twin = folder->Child(QueueFiles::queueTwinName);
    if (!twin)
        return;

    framework::RewriteOptions options;
    options.twinPath = twin->AbsolutePath();
    options.mode = QueueFiles::fileMode;
    // The queue file stays in place with zero length, rather than being deleted.
    const auto result = framework::rewriteFile(queue->AbsolutePath(), std::string(), options);
    if (result.ok())
        framework::MessageBox::Show("Queue successfully cleared.");
    else
        framework::MessageBox::Show("The queue could not be cleared; it is unchanged. " + result.message);
}
