#pragma once

#include "support/ShellFixture.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class WindowUpload;

namespace framework {
class Window;
}

namespace testsupport {

// The dialogs' world: the stand-in service on loopback, a 1440 x 900 main
// screen, and, on request, the main window logged in as the login window
// leaves it.
//
// The account "1001" (registered as "photographer@example.org") has the
// events 5 "A & B" (with the collection 51 "Portraits" and the categories
// 61 "Ceremony" and 62 "Party") and 6 "C"; the account "2002" has none.
class DialogsFixture : public ShellFixture {
public:
    static constexpr const char* kAccount = "1001";
    static constexpr const char* kAccountWithoutEvents = "2002";
    static constexpr const char* kEmail = "photographer@example.org";

    void SetUp() override;

    // Logs in through the login window's own hand-over and waits for the
    // version check, the event list and the signature.
    std::shared_ptr<WindowUpload> openMainWindow(const std::string& account = kAccount);
    // Chooses an event row as the user does and waits for its two lists.
    static void chooseEvent(WindowUpload& window, int row);

    // The one open window of kind W (null, and a failure, when there is not exactly one).
    template <class W>
    static std::shared_ptr<W> theOpen()
    {
        std::vector<std::shared_ptr<W>> found;
        for (const auto& w : openWindows())
            if (auto typed = std::dynamic_pointer_cast<W>(w))
                found.push_back(typed);
        EXPECT_EQ(found.size(), 1u) << "open windows of the kind asked for";
        return found.size() == 1 ? found.front() : nullptr;
    }

    // Makes the next request for the path answer 200 with this body, without
    // reaching the service's records.
    void answerNext(std::string_view path, const std::string& body);

private:
    static std::vector<std::shared_ptr<framework::Window>> openWindows();
};

} // namespace testsupport
