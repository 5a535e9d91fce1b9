#pragma once

#include <string>
#include <string_view>

// The space check's reply, read alike by a new upload and by the resume.
namespace SpaceReply {

inline constexpr std::string_view kSpaceAvailable = "true";
inline constexpr const char* kSpaceCheckFailed = "Error while checking plinthway usage.";
inline constexpr const char* kNotEnoughSpace =
    "Your Venmarch Plinthway account doesn't seem to have enough space to upload these images.";

// The space reply that is neither "true" nor an error: the photographer
// sees the service's free space when the reply is a number, and otherwise
// that the answer could not be read, never the reply itself.
std::string notEnoughSpaceMessage(double totalMB, std::string_view trimmedReply);

} // namespace SpaceReply
