/*
 * Appends the parts of a request body in call order; each call fills only the fields of its own
 * kind of source, and an empty byte string adds no part.
 */
#include "framework/PostBody.h"

namespace framework {

void PostBody::addBytes(std::string bytes)
{
    if (!bytes.empty())
        parts_.push_back(Part{std::make_shared<const std::string>(std::move(bytes)), {}, nullptr, 0});
}

void PostBody::addFile(std::string absolutePath)
{
    parts_.push_back(Part{nullptr, std::move(absolutePath), nullptr, 0});
}

void PostBody::addStream(std::shared_ptr<const BinaryStream> stream, std::uint64_t length)
{
    parts_.push_back(Part{nullptr, {}, std::move(stream), length});
}

} // namespace framework
