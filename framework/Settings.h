#pragma once

#include <optional>
#include <string>

namespace framework {

// The addresses and identifiers that differ between the real service and a
// test or demo stand-in. Each has a compiled-in release default and can be
// overridden by one environment variable; nothing else is read from the
// environment.
struct Settings final {
    std::string webUrl;        // PLINTHWAY_WEB_URL: the service's web endpoint (scheme://host[:port])
    std::string storageUrl;    // PLINTHWAY_STORAGE_URL: the storage endpoint the image forms are posted to
    std::string installerUrl;  // PLINTHWAY_INSTALLER_URL: base address of the installer download
    std::string siteUrl;       // PLINTHWAY_SITE_URL: the maker's web site (sign-up and help pages)
    std::string accessKeyId;   // PLINTHWAY_ACCESS_KEY_ID: storage access key identifier
    std::string caFile;        // PLINTHWAY_CA_FILE: an extra trusted CA certificate file (PEM), may be empty

    // A web or storage endpoint set to a plain http:// address of a host
    // other than this computer (a loopback address or "localhost"), over
    // which the password or the images would travel in clear: the
    // environment variable and its value. Empty when there is none.
    struct Setting final {
        std::string variable;
        std::string value;
    };
    std::optional<Setting> plainEndpointOfAnotherHost() const;

    // The settings in force: defaults overridden by the environment, read once.
    static const Settings& current();
    // Re-reads the environment (tests change it between cases).
    static void reload();
};

} // namespace framework
