#pragma once

#include <functional>
#include <string>

// The remembered login: "rememberMe.txt" in the working folder holds one
// line, the account number as typed; the password lives only in the
// platform's credential store, under the account number trimmed. Files of
// older versions with the password as a second line are still read, and are
// rewritten at once without it.
class RememberedLogin final {
public:
    RememberedLogin() = delete;

    // The service name of the application's item in the credential store.
    static constexpr const char* credentialService = "Venmarch Plinthway Desktop Uploader";

    struct Stored {
        bool fileExists = false;  // a file of the user's own (not a folder, not a link) of that name is there
        std::string accountNo;    // trimmed
        std::string password;     // trimmed when it came from an older file
        // The password is the store's, asked for with passwordLater.
        bool passwordInStore = false;
        // What went wrong when an older file's password was moved to the
        // store, for the user; empty when nothing did.
        std::string problem;
    };

    // What the login window shows when it opens.
    static Stored read();
    // The store's password of a remembered account, without waiting for the
    // store, which may first ask the user to unlock it: `found` runs when it
    // answers with one, and never when it holds none, refuses or does not
    // answer in time.
    static void passwordLater(const std::string& accountNo, std::function<void(const std::string& password)> found);

    // After an accepted login: replaces the file (one line, the account as
    // typed) and the store's item when `remember` is set; otherwise removes
    // both. Any other account's item goes, so that the store holds a
    // password exactly when the file names its account. Failures are
    // silent: the login completes regardless.
    static void update(bool remember, const std::string& accountNo, const std::string& password);
};
