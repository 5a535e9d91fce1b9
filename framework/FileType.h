#pragma once

#include <string>
#include <vector>

namespace framework {

// A kind of file that a control accepts (by drop) or a dialog offers: a name,
// the file name extensions with their dots separated by ";" (".jpg;.jpeg"),
// and the Mac file system's four-character type and creator codes.
// Two codes have a meaning of their own: the type code "fold" marks a type of
// folders (a folder matches it; when the type also lists extensions, only a
// folder whose name ends in one of them does), and "????" is any file.
// Extensions match without regard to letter case.
class FileType final {
public:
    FileType() = default;
    FileType(std::string name, std::string extensions, std::string macType, std::string macCreator);

    const std::string& Name() const { return name_; }
    void setName(const std::string& value) { name_ = value; }
    const std::string& Extensions() const { return extensions_; }
    void setExtensions(const std::string& value);
    const std::string& MacType() const { return macType_; }
    void setMacType(const std::string& value) { macType_ = value; }
    const std::string& MacCreator() const { return macCreator_; }
    void setMacCreator(const std::string& value) { macCreator_ = value; }

    // The extensions one by one, each with its leading dot, in lower case;
    // blanks and a leading "*" are dropped, empty entries skipped.
    const std::vector<std::string>& extensionList() const { return extensionList_; }
    bool isFolderType() const;
    bool isAnyFileType() const;

    // Whether an item of that name (the last part of a path, or a whole path)
    // that is or is not a folder is of this type.
    bool matches(const std::string& name, bool isFolder) const;
    // The same for an item on disk: a path that names a folder is a folder.
    bool matchesPath(const std::string& path) const;

private:
    std::string name_;
    std::string extensions_;
    std::string macType_;
    std::string macCreator_;
    // Parsed when the extensions are set: a scan asks for them once a file.
    std::vector<std::string> extensionList_;
};

} // namespace framework
