#pragma once

#include <optional>
#include <string>

// The upload policy and its signature that every storage post carries, as
// the service's signature request answers them: "policy<sp>signature".
// Both values are opaque: kept exactly as the service sent them.
struct UploadSignature final {
    std::string policy;
    std::string signature;

    // None when the reply is blank or lacks either value; whoever holds an
    // earlier pair then keeps it.
    static std::optional<UploadSignature> read(const std::string& content);
};
