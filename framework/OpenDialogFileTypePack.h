#pragma once

#include <string>
#include <string_view>

namespace framework {

// One file type offered by OpenDialogPack.
struct OpenDialogFileTypePack final {
    std::string Name;       // shown in the dialog's type chooser
    std::string Type;
    std::string Extension;  // name patterns separated by ";", e.g. "*.JPG;*.JPEG;*.tiff;*.tif"
};

// True when the file name matches one of the ";"-separated patterns ("*" any
// run of characters, "?" one character), letters compared without regard to
// case, so that "*.JPG" takes "a.jpg". No pattern matches nothing.
bool matchesFileTypePattern(std::string_view name, std::string_view patterns);

} // namespace framework
