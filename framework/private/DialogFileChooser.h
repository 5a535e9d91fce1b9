#pragma once

#include "framework/OpenDialogFileTypePack.h"

#include <QFileDialog>

#include <string>
#include <vector>

namespace framework {

class DialogFileTypeFilter;

// Qt's own (not the native) file dialog, set up as the folder chooser or the
// open dialog. The widget dialog is used everywhere so that the file types
// can be matched without regard to letter case and so that files and
// folders can be chosen together.
class DialogFileChooser final : public QFileDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DialogFileChooser)

public:
    enum class Mode {
        Folder,
        File,
        Files,
    };

    struct Options final {
        Mode mode = Mode::Files;
        bool allowFolders = false;  // folders can be chosen besides files
        bool showHidden = false;
        std::string title;
        std::string prompt;
        std::string acceptLabel;
        std::string cancelLabel;
        std::string initialDirectory;
        std::vector<OpenDialogFileTypePack> types;
    };

    explicit DialogFileChooser(const Options& options);

    // After exec: the absolute paths of the chosen items in the order they
    // were selected; empty when cancelled.
    std::vector<std::string> chosenPaths() const;

    // Runs the dialog modally and gives its choice.
    static std::vector<std::string> choose(const Options& options);

protected:
    void accept() override;

private:
    bool allowFolders_ = false;
    DialogFileTypeFilter* typeFilter_ = nullptr;
};

} // namespace framework
