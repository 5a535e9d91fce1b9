/*
 * Decides whether the working folder may be used and hands it out. secureWorkingFolder records a
 * refusal in a flag; workingFolder and workingFolderIn read that flag and return null while it is
 * set, so the check has to run before them. makeDocumentsFolder comes earlier still, as the
 * working folder is looked up inside Documents. What the user should be told comes back as text
 * for the caller to show.
 */
#include "common/QueueFiles.h"

#include "framework/FolderItem.h"
#include "framework/StandardFolder.h"
#include "framework/Text.h"

#include <vector>

namespace QueueFiles {

namespace {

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

std::shared_ptr<framework::FolderItem> workingFolderIn(const std::shared_ptr<framework::FolderItem>& documents)
{
    return refused() || !documents ? nullptr : documents->Child(folderName);
}

std::string secureWorkingFolder()
{
    // Cleared first, so each check decides afresh and an earlier refusal does not outlast it.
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
    // Done before the files are looked at, since in a folder others can write to an entry could
    // change between its check and what follows.
    folder->setPermissions(folderMode);
    // What another user could have put here while the folder was open is not
    // the user's queue or login: a link, or someone else's file, goes unread
    // (the readers refuse it too, should it stay).
    std::vector<std::string> removed;
    std::vector<std::string> left;
    for (const char* name : {queueName, queueTwinName, rememberMeName}) {
        const auto file = folder->Child(name);
        if (!file || !file->Exists())
            continue;
        if (file->IsLink() || !file->OwnedByUser()) {
            // The wording is put together before Delete, while the item can still be asked whether
            // it is a link.
            const std::string entry = std::string(name) + (file->IsLink() ? " (a link)" : " (another user's)");
            (file->Delete() ? removed : left).push_back(entry);
        } else if (name != queueTwinName && !file->Directory()) {
            // Reached for the queue and the remembered login only: the twin is left out by
            // comparing pointers, which works because name is copied from that same constant.
            file->setPermissions(fileMode);
        }
    }
    std::string told;
    if (!removed.empty())
        told = "The folder " + folder->AbsolutePath() + " held what another user could have put there, so it was "
               "removed without being read: " + framework::Join(removed, ", ") + ".";
    // Both messages can apply in one run, one file removed and another not; the space is added
    // only when the first is there.
    if (!left.empty())
        told += std::string(told.empty() ? "" : " ") + "In the folder " + folder->AbsolutePath()
                + ", these are not the user's own and could not be removed; they are not read. Please remove them: "
                + framework::Join(left, ", ") + ".";
    return told;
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
