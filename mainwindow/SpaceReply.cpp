/*
 * Decides what to say when the space check does not approve an upload. The reply is trimmed and
 * tested for being a plain number; only then is it quoted in the message, and anything else gets
 * the fixed failure text.
 */
#include "mainwindow/SpaceReply.h"

#include "framework/Text.h"

namespace SpaceReply {

namespace {

// A plain decimal of sensible length: what the service answers as its free
// space in megabytes.
bool isSpaceFigure(std::string_view text)
{
    constexpr std::size_t kLongestFigure = 20;
    if (text.empty() || text.size() > kLongestFigure)
        return false;
    // Skips one leading minus sign; "-" alone then fails for want of a digit.
    std::size_t i = text[0] == '-' ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    // At least one digit is required: "12.5", ".5" and "-3" pass, while ".", "1.2.3" and "1,024"
    // do not.
    return digits;
}

} // namespace

std::string notEnoughSpaceMessage(double totalMB, std::string_view trimmedReply)
{
    const std::string& eol = framework::EndOfLine();
    return std::string(kNotEnoughSpace) + eol + eol + "You are trying to upload " + framework::Format(totalMB, "#.##")
           + "MB but you seem to have only " + std::string(trimmedReply) + "MB of space available.";
}

std::string refusalMessage(std::string_view content, double totalMB)
{
    const std::string reply = framework::Trim(content);
    if (framework::Contains(content, "Error") || !isSpaceFigure(reply))
        return kSpaceCheckFailed;
    // Reached only with a readable figure, so a failed check is reported even when the total is 0.
    if (totalMB <= 0)
        return {};
    return notEnoughSpaceMessage(totalMB, reply);
}

} // namespace SpaceReply
