/*
 * Asks the desktop first and, only when that fails, shows a message with the address or path a
 * blank line below the text; the caller also gets the outcome as a bool.
 */
#include "common/DesktopOpen.h"

#include "framework/FolderItem.h"
#include "framework/Launcher.h"
#include "framework/MessageBox.h"
#include "framework/Text.h"

namespace DesktopOpen {

namespace {

void tell(const std::string& text, const std::string& place)
{
    framework::MessageBox::Show(text + framework::EndOfLine() + framework::EndOfLine() + place);
}

} // namespace

bool showURL(const std::string& url)
{
    if (framework::Launcher::ShowURL(url))
        return true;
    tell(kAddressNotOpened, url);
    return false;
}

bool launch(const framework::FolderItem& item, const std::string& notOpened)
{
    if (item.Launch(true))
        return true;
    tell(notOpened, item.AbsolutePath());
    return false;
}

} // namespace DesktopOpen
