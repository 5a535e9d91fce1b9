#pragma once

#include "framework/Window.h"

#include <memory>

namespace framework {
class Label;
class ProgressWheel;
} // namespace framework

// The small waiting window shown while the resume check asks the service
// which of the queued events, collections and image categories still exist.
// While it is open it is activeProgressWindow. A closed one is not reused;
// the photographer may close it with its close box, and the check goes on
// without it.
class WindowProgress final : public framework::Window {
public:
    WindowProgress();
    ~WindowProgress() override;
    WindowProgress(const WindowProgress&) = delete;
    WindowProgress& operator=(const WindowProgress&) = delete;

    // Controls, in creation (tab) order.
    std::shared_ptr<framework::Label> LabelStatus;
    std::shared_ptr<framework::ProgressWheel> ProgressWheel1;

    void Event_Close() override;
    void Event_Open() override;

protected:
    void Layout() override;
    void CreateControls() override;

private:
    void CreateControls0();
};
