#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace framework {
class HTTPSocket;
class Timer;
} // namespace framework

// One of a job's three channels: an image at a time goes through its
// unique-name request, its storage post and its registration. A job holds
// three of these, told apart only by their index.
struct UploadChannel final {
    // Where the channel's current image stands.
    enum class Stage {
        Idle,          // nothing under way: done, or waiting for a restart
        AwaitingName,  // the unique-name request is out
        Storing,       // the storage post is out
        Registering,   // the registration is out
        BackingOff,    // waiting before the image is sent again
    };

    // Index in the job's filesToUpload of the current image (counter, counter1, counter2).
    std::int32_t position = 0;
    // The current image's unique name from the service (newName1, newName2, newName3).
    std::string uniqueName;

    std::shared_ptr<framework::HTTPSocket> getFileName;       // HTTPSocketGetFileName...
    std::shared_ptr<framework::HTTPSocket> uploadImage;       // HTTPSocketUploadImage...
    std::shared_ptr<framework::HTTPSocket> afterUploadImage;  // HTTPSocketAfterUploadImage...
    std::shared_ptr<framework::Timer> timeoutCheck;           // TimeoutCheck...
    // The wait after a failed storage connection; not a control of the row.
    std::shared_ptr<framework::Timer> backOff;

    Stage stage = Stage::Idle;
    // Counts the starts of the channel's images. A request remembers the
    // attempt it belongs to, and a reply to an earlier attempt is ignored.
    std::uint64_t attempt = 0;
    std::uint64_t requestAttempt = 0;
    // Storage posts in a row that the storage answered with a refusal.
    int storageRefusals = 0;
    // The queue line of the channel's last registered image is still being
    // written out of the queue file; its next registration waits for that,
    // so that a crash leaves at most one registered image per channel listed.
    bool removalPending = false;
    std::function<void()> waitingRegistration;
};
