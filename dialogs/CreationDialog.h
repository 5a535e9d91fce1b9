#pragma once

#include "dialogs/CatalogueNameRules.h"
#include "dialogs/ServiceDialog.h"

#include <memory>
#include <string>
#include <string_view>

class WindowUpload;

namespace framework {
class HTTPSocket;
class PopupMenu;
}

// What the dialogs that create an event, a collection or an image category
// share: the rules the typed name must pass, and filing what the service
// created as a new row of one of the main window's menus, which is then
// chosen. They reach the main window only through activeUploadWindow, each
// time.
class CreationDialog : public ServiceDialog {
public:
    // What tells one creation dialog from another.
    struct Form final {
        std::string title;
        int width = 0;
        int height = 0;
        CatalogueNameRules rules;
        std::string creationFailed;
        // The main window's menu that gets the new row.
        std::shared_ptr<framework::PopupMenu> WindowUpload::*menu = nullptr;
    };

    ~CreationDialog() override;

protected:
    explicit CreationDialog(Form form);

    // Whether the name breaks one of the form's rules; the refusal is then shown.
    bool refuses(const std::string& name) const;

    // Asks the service to create `name` inside the event the main window has
    // chosen. Without a chosen event it says which is missing and closes.
    void requestInChosenEvent(framework::HTTPSocket& client, std::string_view path, const std::string& name,
                              const std::string& noEvents, const std::string& noEventChosen);

    // Reads the service's reply to the creation: what it created becomes the
    // menu's new last row, showing `name`, and is chosen; the dialog closes.
    void fileCreation(const std::string& content, const std::string& name);

    // Runs after the new row is added and before it is chosen.
    virtual void beforeChoosing(WindowUpload& window);

private:
    Form form_;
};
