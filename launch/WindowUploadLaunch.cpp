// The service's answer to the space request of a new upload and the
// folder-name chains: until the upload jobs exist, an answer launches nothing.

#include "mainwindow/WindowUpload.h"

#include "framework/BevelButton.h"
#include "framework/InternetHeaders.h"
#include "framework/MessageBox.h"
#include "framework/PopupMenu.h"
#include "framework/Text.h"
#include "framework/TextField.h"
#include "launch/LaunchRules.h"
#include "shell/CanvasRadioButton.h"

void WindowUpload::spaceTest_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                          const std::string& content)
{
    const std::string reply = framework::Trim(content);
    if (framework::Equals(reply, launch::kSpaceAvailable))
        return;
    if (framework::Contains(content, "Error")) {
        framework::MessageBox::Show(launch::kSpaceCheckFailed);
        return;
    }
    if (totalSizeToUpload > 0) {
        const std::string& eol = framework::EndOfLine();
        framework::MessageBox::Show(std::string(launch::kNotEnoughSpace) + eol + eol + "You are trying to upload "
                                    + framework::Format(totalSizeToUpload, "#.##") + "MB but you seem to have only "
                                    + reply + "MB of space available.");
    }
}

void WindowUpload::ResizeTheUploadWindow() {}

void WindowUpload::HTTPSocketAddCat_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                 const std::string& content)
{
    if (!content.empty())
        AddCategoryUpload(framework::Trim(content));
}

void WindowUpload::AddCategoryUpload(const std::string&) {}

void WindowUpload::AddCollectionUpload(const std::string& reply)
{
    if (reply.empty())
        return;
    const auto id = launch::createdId(reply);
    if (framework::Contains(reply, "Error") || !id) {
        framework::MessageBox::Show(launch::kCollectionNotCreated);
        return;
    }
    if (buildCollectionsfromFolder)
        return;

    PopupMenuCollection->AddRow(framework::ReplaceAll(TextFieldCollectionName->Text(), "&", "&&"));
    PopupMenuCollection->setRowTag(PopupMenuCollection->ListCount() - 1, framework::Variant(*id));
    TextFieldCollectionName->setText("");
    TextFieldCollectionName->setEnabled(false);
    BevelButtonAddCollection->setEnabled(false);
    RadioButtonNewCollection->Value = false;
    RadioButtonNewCollection->buildBuffer();
    RadioButtonBuildCollection->Value = false;
    RadioButtonBuildCollection->buildBuffer();
    RadioButtonSelectCollection->Value = true;
    RadioButtonSelectCollection->buildBuffer();
    PopupMenuCollection->setEnabled(true);
    PopupMenuCollection->setListIndex(PopupMenuCollection->ListCount() - 1);
}
