#pragma once

#include <cstdint>
#include <string>

// The service's answer to a request that creates an event, a collection or
// an image category. Only a positive id creates anything: a reply that says
// "Error" or carries no such id is a failure, and a blank one is no answer
// at all.
struct CreationReply final {
    enum class Kind { Blank, Failed, Created };

    Kind kind = Kind::Blank;
    std::int32_t id = 0;  // set when Created

    static CreationReply read(const std::string& content);
};
