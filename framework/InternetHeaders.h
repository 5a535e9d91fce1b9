#pragma once

#include <string>
#include <utility>
#include <vector>

namespace framework {

// The header lines of an HTTP response, in the order the server sent them.
// Names compare without regard to letter case, as HTTP wants.
class InternetHeaders final {
public:
    void append(std::string name, std::string value);

    // The first value of the header of that name, or an empty text.
    std::string value(const std::string& name) const;
    bool contains(const std::string& name) const;

    int count() const { return static_cast<int>(entries_.size()); }
    // Out-of-range indexes give an empty text.
    std::string name(int index) const;
    std::string valueAt(int index) const;

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

} // namespace framework
