#pragma once

#include "framework/Window.h"

#include <memory>
#include <string>

namespace framework {
class BevelButton;
class HTTPSocket;
class InternetHeaders;
class Label;
class TextField;
}

// The new-collection dialog, opened by the main window's "New" button beside
// its collection menu. The service creates the collection inside the event
// the main window has chosen; the dialog then adds it to the main window's
// collection menu and chooses it there. It reaches the main window only
// through activeUploadWindow, each time.
class WindowAddCollection final : public framework::Window {
public:
    WindowAddCollection();
    ~WindowAddCollection() override;

    // Controls, in creation (tab) order.
    std::shared_ptr<framework::Label> Label3;
    std::shared_ptr<framework::BevelButton> BevelButtonAddCollection;
    std::shared_ptr<framework::TextField> TextFieldCollectionName;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketAddCol;
    std::shared_ptr<framework::BevelButton> BevelButtonCancel;

    void BevelButtonAddCollection_Action();
    void HTTPSocketAddCol_PageReceived(const std::string& url, int httpStatus, const framework::InternetHeaders& headers,
                                       const std::string& content);
    void BevelButtonCancel_Action();

    void Event_Open() override;

protected:
    void Layout() override;
    void CreateControls() override;

private:
    void CreateControls0();
};
