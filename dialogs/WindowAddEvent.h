#pragma once

#include "dialogs/CreationDialog.h"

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
class WindowAddEvent final : public CreationDialog {
public:
    WindowAddEvent();
    ~WindowAddEvent() override;

    // Controls, in creation (tab) order; BevelButtonCancel comes after
    // HTTPSocketAddEvent.
    std::shared_ptr<framework::Label> Label3;
    std::shared_ptr<framework::BevelButton> BevelButtonAddEvent;
    std::shared_ptr<framework::TextField> TextFieldEventName;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketAddEvent;
    std::shared_ptr<framework::CheckBox> CheckBoxTempEvent;
    std::shared_ptr<StaticTextLink> StaticTextLinkLeanMoreTempEvents;

    void BevelButtonAddEvent_Action();
    void HTTPSocketAddEvent_PageReceived(const std::string& url, int httpStatus,
                                         const framework::InternetHeaders& headers, const std::string& content);
    void StaticTextLinkLeanMoreTempEvents_Open();

protected:
    void CreateControls() override;
};
