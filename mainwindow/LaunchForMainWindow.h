#pragma once

#include <string>

namespace framework {
class DragItem;
class Graphics;
class InternetHeaders;
} // namespace framework

// What the main window leaves to the image list and the launch of new
// uploads, which sit above it (launch/LaunchFlow.h): the events of its image
// list, of its Upload and import buttons and of the clients that ask for room
// and make folder-name image categories, and the reply of its inline
// collection form.
class LaunchForMainWindow {
public:
    virtual ~LaunchForMainWindow() = default;

    virtual bool ListBoxPath_CellTextPaint(framework::Graphics& g, int row, int column, int x, int y) = 0;
    virtual void ListBoxPath_Open() = 0;
    virtual void ListBoxPath_MouseMove(int x, int y) = 0;
    virtual void ListBoxPath_DropObject(framework::DragItem& item, int action) = 0;
    virtual void ListBoxPath_Change() = 0;
    virtual bool ListBoxPath_CellBackgroundPaint(framework::Graphics& g, int row, int column) = 0;
    virtual bool ListBoxPath_KeyDown(const std::string& key) = 0;
    virtual void StaticTextDrag_Open() = 0;
    virtual void BevelButtonUpload_Action() = 0;
    virtual void BevelButtonImportFolder_Action() = 0;
    virtual void BevelButtonImportFiles_Action() = 0;
    virtual void BevelButtonRemove_Action() = 0;

    // The storage-space check of a new upload.
    virtual void spaceTest_PageReceived(const std::string& url, int httpStatus,
                                        const framework::InternetHeaders& headers, const std::string& content) = 0;
    virtual void spaceTest_Error(int code) = 0;

    // Folder-name image categories.
    virtual void HTTPSocketAddCat_PageReceived(const std::string& url, int httpStatus,
                                               const framework::InternetHeaders& headers,
                                               const std::string& content) = 0;

    // The trimmed reply of a collection creation.
    virtual void AddCollectionUpload(const std::string& reply) = 0;
};
