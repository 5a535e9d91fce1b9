#pragma once

#include "framework/Window.h"

#include <memory>
#include <string>

namespace framework {
class BevelButton;
class CheckBox;
class HTTPSocket;
class InternetHeaders;
class Label;
class TextField;
}

class StaticTextLink;

// The new-event dialog, opened by the main window's "New" button beside its
// event menu. The service creates the event in the logged-in account; the
// dialog then adds it to the main window's event menu and chooses it there,
// so that the main window fetches its collections and image categories.
// It reaches the main window only through activeUploadWindow, each time.
class WindowAddEvent final : public framework::Window {
public:
    WindowAddEvent();
    ~WindowAddEvent() override;

    // Controls, in creation (tab) order.
    std::shared_ptr<framework::Label> Label3;
    std::shared_ptr<framework::BevelButton> BevelButtonAddEvent;
    std::shared_ptr<framework::TextField> TextFieldEventName;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketAddEvent;
    std::shared_ptr<framework::BevelButton> BevelButtonCancel;
    std::shared_ptr<framework::CheckBox> CheckBoxTempEvent;
    std::shared_ptr<StaticTextLink> StaticTextLinkLeanMoreTempEvents;

    void BevelButtonAddEvent_Action();
    void HTTPSocketAddEvent_PageReceived(const std::string& url, int httpStatus,
                                         const framework::InternetHeaders& headers, const std::string& content);
    void BevelButtonCancel_Action();
    void StaticTextLinkLeanMoreTempEvents_Open();

    void Event_Open() override;

protected:
    void Layout() override;
    void CreateControls() override;

private:
    void CreateControls0();
};
