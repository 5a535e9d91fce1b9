#pragma once

#include "framework/Window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace framework {
class Canvas;
class Graphics;
class HTTPSocket;
class ScrollBar;
class Timer;
struct Rect;
} // namespace framework

class CCFTPUpload;

// The uploads window: one row per upload job, in the order they were handed
// over. While it is open it is activeFTPUploadWindow, the jobs may write the
// upload queue file, and neither the login command nor "Clear Queue" can be
// chosen. It watches the connection to the service while jobs run.
//
// A creator hands a job over in these steps:
//   1. when activeFTPUploadWindow is null, Window::create<WindowFTPUpload>()
//      (it opens and publishes itself) and copy the main window's policy
//      and signature into it;
//   2. make the job with std::make_shared<CCFTPUpload>() and fill it;
//   3. append it to groupCCFTPUpload and call appendCCFTPUploadToWindow();
//   4. call startHandedOver(job), except for the waiting jobs of the
//      folder-name mode;
//   5. Show() the window.
// The window then owns its jobs; the creator may drop its references.
class WindowFTPUpload final : public framework::Window {
public:
    WindowFTPUpload();
    ~WindowFTPUpload() override;
    WindowFTPUpload(const WindowFTPUpload&) = delete;
    WindowFTPUpload& operator=(const WindowFTPUpload&) = delete;

    // ---- State -------------------------------------------------------------

    // True while the connectivity check holds the connection for broken.
    bool connectionBoke = false;
    // The scroll offset of the rows, in pixels: the scroll bar's last value.
    std::int32_t currentMousePositionY = 0;
    std::int32_t deltaY = 0;
    // The jobs, in row order.
    std::vector<std::shared_ptr<CCFTPUpload>> groupCCFTPUpload;
    std::string policy;
    std::string signature;

    // ---- Controls, in creation order ----------------------------------------

    std::shared_ptr<framework::Canvas> UploadProgressCanvas;
    std::shared_ptr<framework::ScrollBar> ScrollBarUploads;
    std::shared_ptr<framework::Timer> TimerCheckInternetConnection;

    // ---- Handlers ----------------------------------------------------------

    void UploadProgressCanvas_Paint(framework::Graphics& g, const std::vector<framework::Rect>& areas);
    bool ScrollBarUploads_MouseWheel(int x, int y, int deltaX, int wheelDeltaY);
    void ScrollBarUploads_ValueChanged();
    void ScrollBarUploads_Open();
    void TimerCheckInternetConnection_Action();

    void Event_Open() override;
    bool Event_CancelClose(bool appQuitting) override;
    void Event_Close() override;
    void Event_Resized() override;

    // Lays the newest job of groupCCFTPUpload out as the last row.
    // `whenEmbedded` runs once the row stands in the window, before the
    // events that lay it out and paint it (a job may start there).
    void appendCCFTPUploadToWindow(const std::function<void()>& whenEmbedded = {});
    // Starts a job just handed over, unless it has started already: laying
    // its row out runs other events, and a job that completes meanwhile
    // starts the first waiting job of the window, which may be this one.
    static void startHandedOver(CCFTPUpload& job);

protected:
    void Layout() override;
    void CreateControls() override;

private:
    std::shared_ptr<WindowFTPUpload> self();
    void CreateControls0();
    void probeAnswered();
    void probeSilent();
    void restartJobs();
    void finishJobs();

    // The connectivity probe runs beside the interface, never blocking it:
    // a second without progress counts as the time-out.
    std::shared_ptr<framework::HTTPSocket> probe_;
    std::shared_ptr<framework::Timer> probeSilence_;
    std::shared_ptr<framework::Timer> probeAgain_;
};
