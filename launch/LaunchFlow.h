#pragma once

#include "mainwindow/LaunchForMainWindow.h"

#include <memory>
#include <string>

namespace framework {
class FolderItem;
}

class WindowUpload;

// The image list and the launch of new uploads, a part of the main window
// it acts on. The list collects dropped and imported files and folders; the
// Upload button looks into them, asks the service for room and makes the jobs
// that the uploads window runs: one for the chosen event and collection or
// image category, or one per listed folder in the folder-name modes. What it
// works with is the main window's state; it keeps none of its own.
class LaunchFlow final : public LaunchForMainWindow {
public:
    explicit LaunchFlow(WindowUpload& window);
    LaunchFlow(const LaunchFlow&) = delete;
    LaunchFlow& operator=(const LaunchFlow&) = delete;

    // ---- The main window's events -------------------------------------------

    // The image list (LaunchFlowImageList.cpp).
    bool ListBoxPath_CellTextPaint(framework::Graphics& g, int row, int column, int x, int y) override;
    void ListBoxPath_Open() override;
    void ListBoxPath_MouseMove(int x, int y) override;
    void ListBoxPath_DropObject(framework::DragItem& item, int action) override;
    void ListBoxPath_Change() override;
    bool ListBoxPath_CellBackgroundPaint(framework::Graphics& g, int row, int column) override;
    bool ListBoxPath_KeyDown(const std::string& key) override;
    void StaticTextDrag_Open() override;
    void BevelButtonImportFolder_Action() override;
    void BevelButtonImportFiles_Action() override;
    void BevelButtonRemove_Action() override;

    // The Upload button (LaunchFlowScan.cpp, LaunchFlowFolderCheck.cpp).
    void BevelButtonUpload_Action() override;

    // The space reply and the launch (LaunchFlow.cpp).
    void spaceTest_PageReceived(const std::string& url, int httpStatus, const framework::InternetHeaders& headers,
                                const std::string& content) override;
    void spaceTest_Error(int code) override;

    // The folder-name chains (LaunchFlowFolderChain.cpp).
    void HTTPSocketAddCat_PageReceived(const std::string& url, int httpStatus,
                                       const framework::InternetHeaders& headers,
                                       const std::string& content) override;

    // ---- Methods ------------------------------------------------------------

    // The trimmed reply of an image category's creation in the folder-name chain.
    void AddCategoryUpload(const std::string& reply);
    // The trimmed reply of a collection's creation: for the collection chain,
    // or for the main window's inline collection form.
    void AddCollectionUpload(const std::string& reply) override;
    // Resizes the open uploads window for its new row and hides its scroll bar.
    static void ResizeTheUploadWindow();
    // Scans one row of the image list for the Upload button.
    void traverseFolderForImages(const std::shared_ptr<framework::FolderItem>& item);

private:
    WindowUpload& window_;
};
