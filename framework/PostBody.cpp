#include "framework/PostBody.h"

namespace framework {

void PostBody::addBytes(std::string bytes)
{
    if (!bytes.empty())
        parts_.push_back(Part{std::make_shared<const std::string>(std::move(bytes)), {}});
}

void PostBody::addFile(std::string absolutePath)
{
    parts_.push_back(Part{nullptr, std::move(absolutePath)});
}

} // namespace framework
