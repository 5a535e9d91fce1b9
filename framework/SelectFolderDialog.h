#pragma once

#include <optional>
#include <string>

namespace framework {

// The modal folder chooser.
class SelectFolderDialog final {
public:
    SelectFolderDialog() = default;
    SelectFolderDialog(const SelectFolderDialog&) = delete;
    SelectFolderDialog& operator=(const SelectFolderDialog&) = delete;

    std::string PromptText;
    std::string Title;
    // Absolute path of the folder the chooser starts in; empty for the platform's choice.
    std::string InitialDirectory;

    // The absolute path of the chosen folder, or nothing when cancelled.
    std::optional<std::string> ShowModal();
};

} // namespace framework
