/*
 * Locates the working folder under Documents and decides whether it may be used.
 * secureWorkingFolder sets a process-wide refusal flag, which the folder lookups then consult, so
 * it has to run before them. Problems come back as text for the user, and an empty string means
 * there is nothing to report.
 */
#include "shell/QueueFiles.h"

#include "framework/FolderItem.h"
#include "framework/StandardFolder.h"

namespace QueueFiles {

namespace {

// The flag has no lock of its own, so the check should not run alongside lookups on other threads.
bool& refused()
{
    static bool flag = false;
    return flag;
}

std::shared_ptr<framework::FolderItem> folderInDocuments()
{
    const auto documents = framework::StandardFolder::Documents();
    return documents && documents->Exists() ? documents->Child(folderName) : nullptr;
}

} // namespace

std::shared_ptr<framework::FolderItem> workingFolder()
{
    return refused() ? nullptr : folderInDocuments();
}

// Same refusal rule as workingFolder, but the caller chooses the Documents folder and its
// existence is not checked.
std::shared_ptr<framework::FolderItem> workingFolderIn(const std::shared_ptr<framework::FolderItem>& documents)
{
    return refused() || !documents ? nullptr : documents->Child(folderName);
}

std::string secureWorkingFolder()
{
    // Each check starts afresh, so an earlier refusal does not outlast a folder that has since
    // been put right.
    refused() = false;
    const auto folder = folderInDocuments();
    if (!folder || !folder->Exists())
        return {};
    // Whoever owns it, or what a link names, could change the queue of
    // images to send and read the remembered account.
    if (folder->IsLink() || !folder->OwnedByUser()) {
        refused() = true;
        return "The folder " + folder->AbsolutePath() + (folder->IsLink() ? " is a link" : " belongs to another user")
               + ", so it is not used: unfinished uploads are not kept or resumed and the login is not remembered. "
                 "Remove or rename it and start the program again.";
    }
    if (!folder->Directory())
        return {};
    // Permissions are changed only after the link and owner checks above, so they are never
    // applied through a link seen there.
    folder->setPermissions(folderMode);
    for (const char* name : {queueName, rememberMeName}) {
        const auto file = folder->Child(name);
        // A link or a stranger's file here is left alone: it is not changed through.
        if (file && file->Exists() && !file->IsLink() && !file->Directory() && file->OwnedByUser())
            file->setPermissions(fileMode);
    }
    return {};
}

std::string makeDocumentsFolder()
{
    const auto made = framework::StandardFolder::MakeDocuments();
    if (made.ok())
        return {};
    const std::string folder = "The Documents folder" + (made.path.empty() ? std::string() : " " + made.path);
    return folder + " is missing and could not be made (" + made.message
           + "), so unfinished uploads are not kept or resumed and the login is not remembered. "
             "Make the folder and start the program again.";
}

} // namespace QueueFiles
