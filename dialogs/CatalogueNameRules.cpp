/*
 * Tests a typed name in a fixed order, empty, then reserved, then forbidden characters, so a name
 * that breaks several rules still gets a single message.
 */
#include "dialogs/CatalogueNameRules.h"

#include "framework/Text.h"

std::optional<std::string> CatalogueNameRules::refusal(std::string_view name) const
{
    if (name.empty())
        return emptyMessage;
    for (const auto& r : reserved)
        if (framework::Equals(name, r.name))
            return r.message;
    if (hasForbiddenCharacter(name))
        return forbiddenCharacterMessage;
    return std::nullopt;
}

bool CatalogueNameRules::hasForbiddenCharacter(std::string_view name)
{
    return name.find_first_of(":\\/*?<>\"|^") != std::string_view::npos;
}
