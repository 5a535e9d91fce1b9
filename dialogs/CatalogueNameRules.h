#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a new event, collection or image category may be called: not empty,
// none of the service's reserved names of its kind (letter case ignored, the
// whole text compared), and none of the characters the service's folders
// cannot hold. The name is judged exactly as typed, blanks included.
struct CatalogueNameRules final {
    struct Reserved final {
        std::string name;
        std::string message;
    };

    std::string emptyMessage;
    std::vector<Reserved> reserved;
    std::string forbiddenCharacterMessage;

    // The message of the first rule the name breaks, none when it passes.
    std::optional<std::string> refusal(std::string_view name) const;

    static bool hasForbiddenCharacter(std::string_view name);
};
