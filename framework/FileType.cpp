/*
 * Decides whether a file or folder belongs to a type by comparing the end of its name with a list
 * of extensions. The list is parsed whenever the extension text is set, and matching reads just
 * the parsed form. Type codes are looked at before the extensions.
 */
#include "framework/FileType.h"

#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <utility>

namespace framework {

namespace {

std::string lower(std::string text)
{
    // std::tolower is undefined for negative values, hence the unsigned char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The last part of a path ("/a/b.jpg" gives "b.jpg"); a trailing slash of a
// folder path is not a part of its own.
std::string lastPart(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "*.JPG; jpeg;" gives ".jpg" and ".jpeg"; the empty entry after the last ";" is skipped.
std::vector<std::string> parsedExtensions(const std::string& extensions)
{
    std::vector<std::string> list;
    std::size_t start = 0;
    while (start <= extensions.size()) {
        // Without a further ";" find returns npos, so min makes the end the text's size; start
        // then passes it and the loop ends.
        const auto end = std::min(extensions.find(';', start), extensions.size());
        std::string entry = trimmed(extensions.substr(start, end - start));
        if (!entry.empty() && entry.front() == '*')
            entry.erase(0, 1);
        if (!entry.empty() && entry != ".") {
            if (entry.front() != '.')
                entry.insert(0, 1, '.');
            list.push_back(lower(entry));
        }
        start = end + 1;
    }
    return list;
}

} // namespace

// The list is parsed from the member, as the parameter has been moved from; extensions_ must
// therefore stay declared before extensionList_.
FileType::FileType(std::string name, std::string extensions, std::string macType, std::string macCreator)
    : name_(std::move(name))
    , extensions_(std::move(extensions))
    , macType_(std::move(macType))
    , macCreator_(std::move(macCreator))
    , extensionList_(parsedExtensions(extensions_))
{
}

void FileType::setExtensions(const std::string& value)
{
    extensions_ = value;
    extensionList_ = parsedExtensions(extensions_);
}

bool FileType::isFolderType() const
{
    return macType_ == "fold" || (lower(name_) == "folder" && extensionList().empty());
}

bool FileType::isAnyFileType() const
{
    return macType_ == "????";
}

bool FileType::matches(const std::string& name, bool isFolder) const
{
    const std::string part = lower(lastPart(name));
    if (part.empty())
        return false;
    const auto& extensions = extensionList();
    if (isFolder != isFolderType())
        return false;
    if (!isFolder && isAnyFileType())
        return true;
    if (isFolder && extensions.empty())
        return true;
    return std::any_of(extensions.begin(), extensions.end(), [&](const std::string& ext) {
        // The name must be longer than the extension: "a.jpg" (5 over 4) matches ".jpg", while a
        // file called just ".jpg" does not.
        return part.size() > ext.size() && part.compare(part.size() - ext.size(), ext.size(), ext) == 0;
    });
}

bool FileType::matchesPath(const std::string& path) const
{
    if (path.empty())
        return false;
    // isDir follows links, and a path that does not exist is judged as a file.
    return matches(path, QFileInfo(QString::fromStdString(path)).isDir());
}

} // namespace framework
