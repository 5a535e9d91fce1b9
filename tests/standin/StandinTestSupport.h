#pragma once

// Shared by the stand-in's own tests: a seed, the uploader's storage form as
// the uploader builds it, and clients for the two listeners.

#include "standin/StandinServer.h"

#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace standin::test {

// Tests rely on these numbers: three events in all, of which AB12C owns two, and the third belongs
// to the expired account.
inline constexpr const char* kSeed = R"({
  "accounts": [
    { "accountNo": "AB12C", "password": "s3cret pass", "email": "ann@example.com",
      "quotaMB": 100, "usedMB": 40,
      "events": [
        { "id": 501, "name": "A & B",
          "collections": [ { "id": 601, "name": "Ceremony" }, { "id": 602, "name": "Party" } ],
          "categories": [ { "id": 701, "name": "Portraits" } ] },
        { "id": 502, "name": "C" }
      ] },
    { "accountNo": "EXP1", "password": "old", "email": "old@example.com", "expired": true,
      "events": [ { "id": 503, "name": "Old" } ] }
  ],
  "version": { "latest": "1.05", "minimum": "1.02" }
})";

// Must not occur in a form's file bytes, as body() writes them without escaping or checking.
inline constexpr const char* kBoundary = "----------cH2ei4Ef1cH2cH2ei4cH2Ef1Ij5Ef1";

inline StandinOptions seededOptions()
{
    StandinOptions options;
    options.seedJson = kSeed;
    options.threads = 8;
    return options;
}

// The storage form, byte for byte as the uploader posts it: its text fields in
// order, then the file part with its own headers, then the closing delimiter.
struct UploadForm {
    std::vector<std::pair<std::string, std::string>> fields;
    std::string fileName = "photo.JPG";
    std::string bytes;
    bool fileFirst = false;  // a broken form with the file ahead of the fields

    // The order of the fields is part of the form: the request log test finds signature at index 2
    // and policy at 3.
    static UploadForm uploaders(const std::string& key, const std::string& policy, const std::string& signature,
                                const std::string& accessKeyId, std::string bytes, const std::string& fileName = "photo.JPG")
    {
        UploadForm form;
        form.fileName = fileName;
        form.bytes = std::move(bytes);
        form.fields = {
            {"Filename", fileName},
            {"key", key},
            {"signature", signature},
            {"policy", policy},
            {"createFolder", "false"},
            {"fileTypeExts", "*.jpg;*.jpeg;*.tiff;*.tif;"},
            {"acl", "private"},
            {"AWSAccessKeyId", accessKeyId},
        };
        return form;
    }

    // Overwrites the first field of that name where it stands, which keeps the order; an unknown
    // name goes to the end.
    void set(const std::string& name, const std::string& value)
    {
        for (auto& [n, v] : fields) {
            if (n == name) {
                v = value;
                return;
            }
        }
        fields.emplace_back(name, value);
    }

    // Each part is followed by the delimiter that opens the next one, and the last by the closing
    // form with two more dashes.
    std::string body() const
    {
        const std::string delimiter = std::string("--") + kBoundary + "\r\n";
        std::string fileBlock = "Content-Disposition: form-data; name=\"file\"; filename=\"" + fileName + "\"\r\n"
                                + "Content-Type: image/jpeg\r\n" + "Content-Length: " + std::to_string(bytes.size()) + "\r\n"
                                + "Content-Transfer-Encoding: binary\r\n\r\n" + bytes + "\r\n";
        std::string out = delimiter;
        if (fileFirst)
            out += fileBlock + delimiter;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            out += "Content-Disposition: form-data; name=\"" + fields[i].first + "\"\r\n\r\n" + fields[i].second + "\r\n";
            // With the file ahead, the last text field ends the form: of eight fields, i = 7 gets
            // the closing delimiter.
            const bool lastPart = fileFirst && i + 1 == fields.size();
            out += lastPart ? std::string("--") + kBoundary + "--\r\n\r\n" : delimiter;
        }
        if (!fileFirst)
            out += fileBlock + "--" + kBoundary + "--\r\n\r\n";
        return out;
    }

    static std::string contentType(const std::string& separator = "; ")
    {
        return "multipart/form-data" + separator + "boundary=" + kBoundary;
    }
};

inline httplib::Client plainClient(const StandinServer& server)
{
    httplib::Client client(server.plainUrl());
    client.set_connection_timeout(std::chrono::seconds(10));
    client.set_read_timeout(std::chrono::seconds(30));
    return client;
}

// A TLS client that trusts the stand-in's CA file and nothing else.
inline std::unique_ptr<httplib::SSLClient> tlsClient(const StandinServer& server, const std::string& host = "127.0.0.1")
{
    // The host is also the name the server's certificate is checked against.
    auto client = std::make_unique<httplib::SSLClient>(host, server.tlsPort());
    client->set_ca_cert_path(server.caFile().c_str());
    client->enable_server_certificate_verification(true);
    client->set_connection_timeout(std::chrono::seconds(10));
    client->set_read_timeout(std::chrono::seconds(30));
    return client;
}

// The service's reply text to an empty-bodied POST, as the uploader sends its requests.
template <typename Client>
std::string ask(Client& client, const std::string& target)
{
    // A failed exchange becomes text as well, so a comparison shows the error; the HTTP status is
    // not looked at.
    const auto res = client.Post(target.c_str(), "", "application/x-www-form-urlencoded");
    return res ? res->body : std::string("<no reply: ") + httplib::to_string(res.error()) + ">";
}

// Policy comes first, then signature. A reply without the four-character separator gives two empty
// strings.
inline std::pair<std::string, std::string> splitSignatureReply(const std::string& reply)
{
    const auto sep = reply.find("<sp>");
    if (sep == std::string::npos)
        return {};
    return {reply.substr(0, sep), reply.substr(sep + 4)};
}

} // namespace standin::test
