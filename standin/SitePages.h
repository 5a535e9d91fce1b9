#pragma once

#include <optional>
#include <string>

namespace standin {

// The few web pages a browser opens from the uploader: the service's home
// page, the help page on temporary events and the sign-up page.
class SitePages final {
public:
    SitePages() = delete;

    static std::optional<std::string> page(const std::string& path);
};

} // namespace standin
