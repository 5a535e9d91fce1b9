/*
 * Builds small HTML pages from a fixed table, looked up by request path, and returns nothing for a
 * path the table does not hold.
 */
#include "standin/SitePages.h"

#include "standin/RequestPaths.h"

#include <array>
#include <string_view>

namespace standin {
namespace {

struct Page {
    std::string_view path;
    std::string_view title;
    std::string_view body;
};

// The views point at string literals and path constants, which live as long as the program.
constexpr std::array<Page, 3> kPages = {{
    {paths::kHomePage, "Venmarch Plinthway",
     "<p>This is the Venmarch Plinthway stand-in service. It answers the uploader's requests on this machine; "
     "nothing leaves it.</p>"},
    {paths::kTemporaryEventsHelp, "Temporary events",
     "<p>A temporary event is kept for a limited time and then removed together with its images. Use it for "
     "proofs and previews that need no lasting gallery.</p>"},
    {paths::kRegistrationPage, "Sign up",
     "<p>New accounts are not made here: the stand-in knows only the accounts of its seed file.</p>"},
}};

} // namespace

std::optional<std::string> SitePages::page(const std::string& path)
{
    for (const auto& p : kPages) {
        // The match is exact, so "/registration" without its final slash finds no page.
        if (p.path == path) {
            std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>";
            html += p.title;
            html += "</title></head>\n<body><h1>";
            html += p.title;
            html += "</h1>\n";
            // Titles and bodies go in unescaped, so table text must already be valid HTML; the
            // bodies carry their own tags.
            html += p.body;
            html += "\n</body></html>\n";
            return html;
        }
    }
    return std::nullopt;
}

} // namespace standin
