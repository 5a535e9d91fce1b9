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

// The new-image-category dialog, opened by the main window's "New" button
// beside its image-category menu. The service creates the category inside
// the event the main window has chosen; the dialog then adds it to the main
// window's image-category menu and chooses it there.
class WindowAddCategory final : public CreationDialog {
public:
    WindowAddCategory();
    ~WindowAddCategory() override;

    // Controls, in creation (tab) order; BevelButtonCancel comes after
    // BevelButtonAddCategory.
    std::shared_ptr<framework::Label> Label3;
    std::shared_ptr<framework::TextField> TextFieldCategoryName;
    std::shared_ptr<framework::BevelButton> BevelButtonAddCategory;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketAddCat;

    void BevelButtonAddCategory_Action();
    void HTTPSocketAddCat_PageReceived(const std::string& url, int httpStatus, const framework::InternetHeaders& headers,
                                       const std::string& content);

protected:
    void CreateControls() override;
};
