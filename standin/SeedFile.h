#pragma once

#include "standin/StandinModel.h"
#include "standin/StoragePolicy.h"

#include <filesystem>
#include <optional>
#include <string>

namespace standin {

// The JSON form of a model seed:
//
// {
//   "accounts": [{ "accountNo": "...", "password": "...", "email": "...",
//                  "quotaMB": 500, "usedMB": 0, "expired": false,
//                  "events": [{ "id": 1001, "name": "...", "temporary": false,
//                               "collections": [{ "id": 1002, "name": "..." }],
//                               "categories":  [{ "id": 1003, "name": "..." }] }] }],
//   "version": { "latest": "1.00", "minimum": "1.00" },
//   "storage": { "policyLifetimeSeconds": 3600, "keyPrefix": "", "maxFileBytes": 29360128 }
// }
//
// Ids may be left out; they are then numbered after the highest given one.
class SeedFile final {
public:
    struct Result {
        bool ok = false;
        std::string error;
        ModelSeed seed;
        std::optional<std::int64_t> policyLifetimeSeconds;
        std::optional<std::string> keyPrefix;
        std::optional<std::int64_t> maxFileBytes;

        // Applies the storage part of the seed to a set of policy rules.
        PolicyRules applyTo(PolicyRules rules) const;
    };

    SeedFile() = delete;

    static Result parse(const std::string& jsonText);
    static Result read(const std::filesystem::path& file);

private:
    static Result parseChecked(const std::string& jsonText);
};

} // namespace standin
