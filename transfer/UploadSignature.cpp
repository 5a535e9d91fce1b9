/*
 * Trims the reply, splits it at the separator and takes the first two pieces as policy and
 * signature, ignoring further ones.
 */
#include "transfer/UploadSignature.h"

#include "framework/Text.h"

std::optional<UploadSignature> UploadSignature::read(const std::string& content)
{
    const std::string reply = framework::Trim(content);
    if (reply.empty())
        return std::nullopt;
    const auto fields = framework::Split(reply, "<sp>");
    if (fields.size() < 2)
        return std::nullopt;
    return UploadSignature{fields[0], fields[1]};
}
