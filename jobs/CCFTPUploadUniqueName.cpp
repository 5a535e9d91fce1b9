// The extension an image's object key ends with.

#include "jobs/CCFTPUpload.h"

#include "framework/FolderItem.h"
#include "transfer/TransferRequests.h"

std::string CCFTPUpload::getFileExtention(const std::shared_ptr<framework::FolderItem>& file)
{
    if (!file)
        return {};
    return transfer::fileExtension(file->Name());
}
