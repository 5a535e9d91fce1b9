#include "transfer/TransferRequests.h"

#include "framework/Text.h"

namespace transfer {

bool isSafeServiceName(std::string_view name)
{
    if (name.empty())
        return false;
    for (const char c : name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '-' && c != '_' && c != '.')
            return false;
    }
    return true;
}

bool isRegistrationSuccess(std::string_view reply)
{
    // "UNSUCCESSFUL" holds "SUCCESS" too; the service means failure by it.
    return framework::Contains(reply, "SUCCESS") && !framework::Contains(reply, "UNSUCCESSFUL");
}

bool isRegisteredAlready(std::string_view reply)
{
    return framework::Contains(reply, kRegisteredAlready);
}

} // namespace transfer
