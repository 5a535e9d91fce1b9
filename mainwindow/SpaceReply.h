#pragma once

#include <string>
#include <string_view>

// The space check's reply, read alike by a new upload and by the resume.
namespace SpaceReply {

inline constexpr std::string_view kSpaceAvailable = "true";
inline constexpr const char* kSpaceCheckFailed = "Error while checking plinthway usage.";
inline constexpr const char* kNotEnoughSpace =
    "Your Venmarch Plinthway account doesn't seem to have enough space to upload these images.";

// The not-enough-space message, with the service's free space.
std::string notEnoughSpaceMessage(double totalMB, std::string_view trimmedReply);

// What the photographer is told of a reply other than "true": the check's
// failure for a reply that reports an error and for one that names no amount
// of free space (garbage, a proxy's page, nothing at all: no answer the check
// could read, and never the reply itself), else the not-enough-space message
// when the upload's total is above 0. Empty when nothing is to be said.
std::string refusalMessage(std::string_view content, double totalMB);

} // namespace SpaceReply
