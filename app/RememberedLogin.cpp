#include "app/RememberedLogin.h"

#include "framework/AtomicRewrite.h"
#include "framework/CredentialStore.h"
#include "framework/FolderItem.h"
#include "framework/Text.h"
#include "framework/TextInputStream.h"
#include "framework/TextOutputStream.h"
#include "common/QueueFiles.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

std::shared_ptr<framework::FolderItem> workingFolder()
{
    return QueueFiles::workingFolder();
}

// The file's text; nothing when it is not a file of the user's own: a link
// or another user's file in the working folder is someone else's login.
std::optional<std::string> readWhole(const framework::FolderItem& file)
{
    auto stream = file.OpenOwnTextFile();
    if (!stream)
        return std::nullopt;
    std::string text = stream->ReadAll();
    stream->Close();
    return text;
}

// The lines of the file, the trailing empty ones not counted.
std::vector<std::string> linesOf(const std::string& whole)
{
    const std::string text = framework::Trim(whole);
    if (text.empty())
        return {};
    return framework::Split(text, framework::EndOfLine());
}

// The account the file remembers now, if any (to find the store's item).
std::string rememberedAccount(const std::shared_ptr<framework::FolderItem>& file)
{
    if (!file || !file->Exists() || file->Directory())
        return {};
    const auto lines = linesOf(readWhole(*file).value_or(std::string()));
    return lines.empty() ? std::string() : framework::Trim(lines.front());
}

// The accounts whose passwords this program put into the store, kept in an
// item of its own: the store cannot list its items, and an account's item
// must go also when the file that named it has gone. The name begins with a
// blank, which no trimmed account number does.
constexpr const char* accountsItem = " remembered accounts";

std::vector<std::string> storedAccounts()
{
    const auto found = framework::CredentialStore::password(RememberedLogin::credentialService, accountsItem);
    if (!found.ok() || found.password.empty())
        return {};
    return framework::Split(found.password, "\n");
}

framework::CredentialResult saveStoredAccounts(const std::vector<std::string>& accounts)
{
    if (accounts.empty())
        return framework::CredentialStore::deletePassword(RememberedLogin::credentialService, accountsItem);
    return framework::CredentialStore::setPassword(RememberedLogin::credentialService, accountsItem,
                                                   framework::Join(accounts, "\n"));
}

framework::CredentialResult storePassword(const std::string& account, const std::string& password)
{
    auto result = framework::CredentialStore::setPassword(RememberedLogin::credentialService, account, password);
    if (!result.ok())
        return result;
    auto accounts = storedAccounts();
    if (std::find(accounts.begin(), accounts.end(), account) == accounts.end()) {
        accounts.push_back(account);
        // An account missing from the list only outlives a later change of
        // the remembered login; the password itself is stored.
        static_cast<void>(saveStoredAccounts(accounts));
    }
    return result;
}

// Removes every item of this program but the one of `keep` (none when empty);
// `alsoKnown` are accounts that may hold an item the list does not name.
void forgetAllBut(const std::string& keep, std::vector<std::string> alsoKnown)
{
    auto accounts = storedAccounts();
    accounts.insert(accounts.end(), alsoKnown.begin(), alsoKnown.end());
    std::vector<std::string> kept;
    for (const auto& account : accounts) {
        if (account.empty() || std::find(kept.begin(), kept.end(), account) != kept.end())
            continue;
        if (account == keep) {
            kept.push_back(account);
            continue;
        }
        // The login goes on whatever the store answers.
        static_cast<void>(framework::CredentialStore::deletePassword(RememberedLogin::credentialService, account));
    }
    static_cast<void>(saveStoredAccounts(kept));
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
    const auto whole = readWhole(*file);
    if (!whole)
        return stored;
    stored.fileExists = true;

    const auto lines = linesOf(*whole);
    if (lines.size() >= 2) {
        stored.accountNo = framework::Trim(lines[0]);
        stored.password = framework::Trim(lines[1]);
        // An older version kept the password here in clear: move it to the
        // store and leave only the account in the file. The file loses the
        // password also when the store refuses it (it is still in the field
        // for this login, and a remembered login stores it again).
        if (!stored.accountNo.empty() && !stored.password.empty()) {
            const auto saved = storePassword(stored.accountNo, stored.password);
            if (!saved.ok())
                stored.problem = "The password remembered by an earlier version could not be moved to the credential "
                                 "store (" + saved.message + "). Log in with Remember ticked to store it again.";
        }
        const auto rewritten = framework::rewriteFile(file->AbsolutePath(), stored.accountNo + framework::EndOfLine(),
                                                      framework::RewriteOptions{{}, QueueFiles::fileMode});
        if (!rewritten.ok()) {
            // Never left in clear: without the file the account is only forgotten.
            const bool gone = file->Delete();
            if (!stored.problem.empty())
                stored.problem += ' ';
            stored.problem += "The remembered login file could not be rewritten without its password ("
                             + rewritten.message + (gone ? "); it was removed." : "). Please remove it: "
                                                                                   + file->AbsolutePath());
        }
    } else if (lines.size() == 1 && !lines[0].empty()) {
        stored.accountNo = framework::Trim(lines[0]);
        stored.passwordInStore = true;
    }
    return stored;
}

void RememberedLogin::passwordLater(const std::string& accountNo, std::function<void(const std::string&)> found)
{
    framework::CredentialStore::passwordLater(credentialService, accountNo,
                                              [found = std::move(found)](const framework::CredentialResult& answer) {
                                                  if (answer.ok())
                                                      found(answer.password);
                                              });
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
        previousAccount = rememberedAccount(file);
        if (file && file->Exists())
            file->Delete();
        if (remember && file) {
            if (auto stream = file->CreateTextFile(QueueFiles::fileMode)) {
                stream->WriteLine(accountNo);
                written = stream->Close();
                if (!written)
                    file->Delete();
            }
        }
    }

    // The store holds a password exactly when the file names its account.
    const std::string account = framework::Trim(accountNo);
    bool stored = false;
    if (written)
        stored = storePassword(account, password).ok();
    forgetAllBut(stored ? account : std::string(), {previousAccount, account});
}
