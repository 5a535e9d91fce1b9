#pragma once

#include "dialogs/CreationDialog.h"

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
// collection menu and chooses it there.
class WindowAddCollection final : public CreationDialog {
public:
    WindowAddCollection();
    ~WindowAddCollection() override;

    // Controls, in creation (tab) order; BevelButtonCancel comes last.
    std::shared_ptr<framework::Label> Label3;
    std::shared_ptr<framework::BevelButton> BevelButtonAddCollection;
    std::shared_ptr<framework::TextField> TextFieldCollectionName;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketAddCol;

    void BevelButtonAddCollection_Action();
    void HTTPSocketAddCol_PageReceived(const std::string& url, int httpStatus, const framework::InternetHeaders& headers,
                                       const std::string& content);

protected:
    void CreateControls() override;
    void beforeChoosing(WindowUpload& window) override;
};
