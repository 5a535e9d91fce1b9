/*
 * Keeps a remembered login in two places: the account number in a text file, the password in the
 * credential store under that account. read joins the two and also converts files that still hold
 * both values. update rewrites the file first and lets the outcome decide whether the store gains
 * or loses an item. The file is thus the only key to finding the stored password again.
 */
#include "shell/RememberedLogin.h"

#include "framework/AtomicRewrite.h"
#include "framework/CredentialStore.h"
#include "framework/FolderItem.h"
#include "framework/StandardFolder.h"
#include "framework/Text.h"
#include "framework/TextInputStream.h"
#include "framework/TextOutputStream.h"
#include "shell/QueueFiles.h"

#include <memory>
#include <vector>

namespace {

// A non-null result does not mean the folder exists; callers check that themselves.
std::shared_ptr<framework::FolderItem> workingFolder()
{
    auto documents = framework::StandardFolder::Documents();
    if (!documents || !documents->Exists())
        return nullptr;
    return documents->Child(QueueFiles::folderName);
}

// A file that cannot be opened reads the same as an empty one.
std::string readWhole(const framework::FolderItem& file)
{
    auto stream = file.OpenAsTextFile();
    if (!stream)
        return {};
    std::string text = stream->ReadAll();
    stream->Close();
    return text;
}

// The lines of the file, the trailing empty ones not counted.
std::vector<std::string> linesOf(const framework::FolderItem& file)
{
    // Trimming the whole text first keeps a final line end from counting as a line: "1001" plus a
    // line end gives one line, not two.
    const std::string text = framework::Trim(readWhole(file));
    if (text.empty())
        return {};
    return framework::Split(text, framework::EndOfLine());
}

// The account the file remembers now, if any (to find the store's item).
std::string rememberedAccount(const std::shared_ptr<framework::FolderItem>& file)
{
    if (!file || !file->Exists() || file->Directory())
        return {};
    const auto lines = linesOf(*file);
    return lines.empty() ? std::string() : framework::Trim(lines.front());
}

// The account is empty when nothing was remembered before, and then there is no item to look for.
void forget(const std::string& account)
{
    if (!account.empty())
        framework::CredentialStore::deletePassword(RememberedLogin::credentialService, account);
}

} // namespace

RememberedLogin::Stored RememberedLogin::read()
{
    Stored stored;
    auto folder = workingFolder();
    if (!folder || !folder->Exists())
        return stored;
    auto file = folder->Child(QueueFiles::rememberMeName);
    if (!file || !file->Exists() || file->Directory())
        return stored;
    // This is set before the content is looked at, so an empty file still reports that it exists,
    // with both values blank.
    stored.fileExists = true;

    const auto lines = linesOf(*file);
    if (lines.size() >= 2) {
        stored.accountNo = framework::Trim(lines[0]);
        stored.password = framework::Trim(lines[1]);
        // An older version kept the password here in clear: move it to the
        // store and leave only the account in the file.
        if (!stored.accountNo.empty() && !stored.password.empty())
            framework::CredentialStore::setPassword(credentialService, stored.accountNo, stored.password);
        // Once this succeeds the file has a single line, so the next read takes the branch below
        // and asks the store.
        framework::rewriteFile(file->AbsolutePath(), stored.accountNo + framework::EndOfLine(),
                               framework::RewriteOptions{{}, QueueFiles::fileMode});
    } else if (lines.size() == 1 && !lines[0].empty()) {
        stored.accountNo = framework::Trim(lines[0]);
        // If the store has no password to give, the account is still returned and the password
        // stays empty.
        auto found = framework::CredentialStore::password(credentialService, stored.accountNo);
        if (found.ok())
            stored.password = found.password;
    }
    return stored;
}

void RememberedLogin::update(bool remember, const std::string& accountNo, const std::string& password)
{
    bool written = false;
    std::string previousAccount;
    auto folder = workingFolder();
    if (folder && !folder->Exists())
        folder->CreateAsFolder(QueueFiles::folderMode);
    if (folder && folder->Exists() && folder->Directory()) {
        auto file = folder->Child(QueueFiles::rememberMeName);
        // The old account has to be read before the file is deleted, since nothing else here tells
        // which store item belongs to it.
        previousAccount = rememberedAccount(file);
        // The old file goes even when remember is false; that is how a login is forgotten.
        if (file && file->Exists())
            file->Delete();
        if (remember && file) {
            if (auto stream = file->CreateTextFile(QueueFiles::fileMode)) {
                stream->WriteLine(accountNo);
                // Close reports whether the text was written. On failure the partial file is
                // removed and written stays false, so no password is stored for it.
                written = stream->Close();
                if (!written)
                    file->Delete();
            }
        }
    }

    // The store keeps at most the one item of the file's account.
    const std::string account = framework::Trim(accountNo);
    // With 1001 remembered and 1002 now accepted, 1001's item is deleted here and 1002's is set
    // below. If the account is unchanged, only the step below touches the store.
    if (previousAccount != account)
        forget(previousAccount);
    if (written)
        framework::CredentialStore::setPassword(credentialService, account, password);
    else
        forget(account);
}
