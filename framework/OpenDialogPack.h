#pragma once

#include "framework/OpenDialogFileTypePack.h"

#include <string>
#include <vector>

namespace framework {

// The component pack's open dialog: one or more files (and, if allowed,
// folders) chosen at once. Set the members, call ShowDialog, then read
// FileCount and Files.
class OpenDialogPack final {
public:
    OpenDialogPack() = default;
    OpenDialogPack(const OpenDialogPack&) = delete;
    OpenDialogPack& operator=(const OpenDialogPack&) = delete;

    // Offers a file type; with none, every file is offered.
    void AddType(const OpenDialogFileTypePack& type) { types_.push_back(type); }
    const std::vector<OpenDialogFileTypePack>& types() const { return types_; }

    bool ShowHiddenFiles = false;
    bool MultipleSelection = false;
    bool AllowFolderSelection = false;
    std::string WindowTitle;
    std::string PromptText;
    std::string ActionButtonLabel;
    std::string CancelButtonLabel;

    // Modal; returns when the user has closed the dialog. Replaces the
    // previous choice (none after a cancel).
    void ShowDialog();

    int FileCount() const { return static_cast<int>(files_.size()); }
    // The absolute path of the chosen item at index; empty out of range.
    std::string Files(int index) const;
    const std::vector<std::string>& files() const { return files_; }

private:
    std::vector<OpenDialogFileTypePack> types_;
    std::vector<std::string> files_;
};

} // namespace framework
