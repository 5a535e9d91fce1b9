#include "dialogs/CreationReply.h"

#include "framework/Text.h"

#include <charconv>
#include <limits>

CreationReply CreationReply::read(const std::string& content)
{
    const std::string reply = framework::Trim(content);
    if (reply.empty())
        return {};
    if (framework::Contains(reply, "Error"))
        return {Kind::Failed, 0};

    // The whole reply must be the decimal id; a sign, a fraction or trailing
    // text would make any number read from it a guess.
    if (reply.find_first_not_of("0123456789") != std::string::npos)
        return {Kind::Failed, 0};
    std::int64_t value = 0;
    const auto parsed = std::from_chars(reply.data(), reply.data() + reply.size(), value);
    if (parsed.ec != std::errc() || value <= 0 || value > std::numeric_limits<std::int32_t>::max())
        return {Kind::Failed, 0};
    return {Kind::Created, static_cast<std::int32_t>(value)};
}
