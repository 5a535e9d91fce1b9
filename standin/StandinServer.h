#pragma once

#include "standin/FaultPlan.h"
#include "standin/ObjectStore.h"
#include "standin/RequestLog.h"
#include "standin/StandinModel.h"
#include "standin/StoragePolicy.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace standin {

struct StandinOptions {
    int plainPort = 0;  // 0: any free port
    int tlsPort = 0;
    std::filesystem::path seedFile;  // a seed file, or
    std::string seedJson;            // the seed's text; neither: an empty model
    std::filesystem::path dataDir;   // empty: a temporary folder, removed with the server
    std::filesystem::path caFile;    // empty: "ca.pem" in the data folder
    // When set: the certificates are read from this folder if they are there,
    // else made and saved there, so a client keeps trusting the stand-in across runs.
    std::filesystem::path certificateDir;
    std::string accessKeyId = "AKIAPLINTHWAYUPLOAD1";
    std::string secretKey;  // empty: a random one
    std::size_t installerImageBytes = 256 * 1024;
    std::size_t threads = 24;  // per listener; faults that hold a connection each take one
    // How long a kept-alive connection may stay idle before the server closes it.
    int keepAliveSeconds = 5;
};

struct StartResult {
    bool ok = false;
    std::string error;
};

// The remote service on loopback: the web endpoint, the storage endpoint, the
// installer download and the site pages, all served on a plain HTTP listener
// and on a TLS listener whose certificate a private test CA signed.
//
// Tests run it in-process; `plinthway-standin` runs it for the demo.
class StandinServer final {
public:
    explicit StandinServer(StandinOptions options = {});
    ~StandinServer();
    StandinServer(const StandinServer&) = delete;
    StandinServer& operator=(const StandinServer&) = delete;

    // Listens on 127.0.0.1. After a stop, a new start listens on the same ports,
    // with the model and the stored objects as they were.
    StartResult start();
    void stop();
    bool running() const;

    int plainPort() const;
    int tlsPort() const;
    std::string webUrl() const;        // https://127.0.0.1:PORT
    std::string plainUrl() const;      // http://127.0.0.1:PORT, the same paths unencrypted
    std::string storageUrl() const;
    std::string installerUrl() const;  // base of "/plugins/..."
    std::string siteUrl() const;       // base of the sign-up page
    std::string caFile() const;
    std::string accessKeyId() const;
    std::string secretKey() const;     // for tests that sign forms themselves
    std::filesystem::path dataDir() const;

    // The settings' variables that point the uploader at this stand-in.
    std::vector<std::pair<std::string, std::string>> environment() const;
    void exportEnvironment() const;

    StandinModel& model();
    ObjectStore& objects();
    StoragePolicy& storagePolicy();
    FaultPlan& faults();
    RequestLog& requestLog();

    void injectFault(const std::string& path, Fault fault, int count = 1);
    void setReplyDelay(std::chrono::milliseconds delay);
    // Lets every request that met Fault::held() so far go on to its normal
    // answer; one that arrives later waits for the next release. At stop a
    // held request is dropped unanswered.
    void releaseHeld();

    static constexpr const char* kDefaultAccessKeyId = "AKIAPLINTHWAYUPLOAD1";

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace standin
