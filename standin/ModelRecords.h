#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace standin {

struct Account {
    std::string accountNo;
    std::string password;
    std::string email;
    double quotaMB = 0;
    double usedMB = 0;
    bool expired = false;
};

struct Event {
    int id = 0;
    std::string accountNo;
    std::string name;
    bool temporary = false;
};

// Collections and image categories both belong to one event.
struct Collection {
    int id = 0;
    int eventId = 0;
    std::string name;
};

struct Category {
    int id = 0;
    int eventId = 0;
    std::string name;
};

struct IssuedName {
    std::string name;
    bool registered = false;
};

// A registered upload with every parameter it came with.
struct Registration {
    std::string accountNo;
    int eventId = 0;
    std::string newName;
    std::string fileName;
    std::string fileOrgDate;
    std::uint64_t fileSize = 0;
    bool favourite = false;
    int collectionId = 0;
    int categoryId = 0;
    std::string objectKey;
    std::vector<std::pair<std::string, std::string>> parameters;
};

// Which uploader versions are told of a newer one (1) or made to update (2).
struct VersionRule {
    std::string latest = "1.00";
    std::string minimum = "1.00";
};

} // namespace standin
