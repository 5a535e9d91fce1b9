// Runs one upload job to its end, for a test that kills this process at a
// moment of its choosing. The settings come from the environment as the
// program reads them; the rest from the command line:
//   helper_jobs_crash DOCUMENTS TIME_SCALE POLICY SIGNATURE EVENT_ID ACCOUNT IMAGE...
// It prints "started" once the job has recorded its images in the queue.

#include "framework/FolderItem.h"
#include "framework/RewriteQueue.h"
#include "framework/Seams.h"
#include "framework/Settings.h"
#include "framework/Timer.h"
#include "framework/Window.h"
#include "jobs/CCFTPUpload.h"
#include "jobs/WindowFTPUpload.h"
#include "common/OpenWindows.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 8) {
        std::fprintf(stderr, "usage: %s DOCUMENTS TIME_SCALE POLICY SIGNATURE EVENT_ID ACCOUNT IMAGE...\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto& seams = framework::Seams::instance();
    seams.documentsFolder = argv[1];
    seams.timeScale = std::atof(argv[2]);
    framework::Settings::reload();

    framework::Window::create<WindowFTPUpload>();
    const auto window = activeFTPUploadWindow;
    if (!window)
        return 3;
    window->TimerCheckInternetConnection->setMode(framework::Timer::ModeOff);
    auto job = std::make_shared<CCFTPUpload>();
    job->policy = argv[3];
    job->signature = argv[4];
    job->eventId = std::atoi(argv[5]);
    job->accountNo = argv[6];
    job->eventName = "Crash Test";
    job->collectionName = "All Images";
    for (int i = 7; i < argc; ++i)
        job->filesToUpload.push_back(std::make_shared<framework::FolderItem>(argv[i]));
    window->groupCCFTPUpload.push_back(job);
    window->appendCCFTPUploadToWindow();
    job->initialize();
    // The job's lines go to the queue file on the background writer.
    framework::RewriteQueue::waitUntilWritten();
    std::printf("started\n");
    std::fflush(stdout);

    while (!job->jobFinished && !job->hasStopped())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::printf("finished\n");
    std::fflush(stdout);
    // Nothing of the run needs tearing down; the test only reads the files.
    ::_exit(0);
}
