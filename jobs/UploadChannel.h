#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// One of a job's three channels: an image at a time goes through its
// unique-name request, its storage post and its registration. A job holds
// three of these, told apart only by their index. next() is pure: each
// channel's thread calls it where a reply arrives, and each message to the
// channel (a time-out, a restart, a fresh policy) where it is sent, under the
// job's lock (UploadChannels.h).
//
// How the stage moves (every arrow is a Step of next() below):
//
//            take image (opened and checked; unreadable: SkipImage)
//   Idle --------------------------------------> AwaitingName <-----------------------------+
//    ^ ^                                             |  name ok: StoreImage                  |  the policy came:
//    | |  bad or no name: WaitForTimeOut             v                                       |  AskNameAgain
//    | +---------------------------------------- Storing --- 4xx: RenewPermit -------> AwaitingPermit
//    |    any other reply: WaitForTimeOut         |  |  ^      (after a fresh policy      time-out, restart:
//    |                                            |  |  |      and name: CountRefusal,    RenewPermit
//    |                                            |  |  |      the 3rd: StopJob)
//    |                                            |  v  |  timer: PostAgain
//    |                                            |  BackingOff  <- cut, 5xx, 408, 429: BackOff
//    |                                            |
//    |                                            |  204, blank body: RegisterImage
//    |                                            v
//    |   "UNSUCCESSFUL", or the name's       Registering <-------------------> Stored
//    |   3rd refusal: StartOverLater              |   lost reply: WaitForTimeOut ->
//    +--------------------------------------------|   any other reply: CountNameRefusal ->
//                                                 |   <- time-out, restart: RegisterAgain
//                                                 |  SUCCESS, or "registered already": Registered
//                                                 v
//                  its line removed; the next image (Idle, then AwaitingName) or the job's end
//
// From Idle a time-out or a restart asks for a name again (AskNameAgain) or,
// when the image holds one already, posts it again under it (PostAgain); the
// time-out of a stalled post does the same, and so does the restart of a
// channel that is BackingOff (the service answers again: no need to wait out
// the back-off). A name or a registration still out is asked again; only a
// post still moving bytes is left to run on by a restart (KeepGoing), the
// channel's own time-out catching it if it died.
//
// Around the stages, the job holds what the queue file does not cover yet:
// a new job's name may come before its lines are in the file, and its post
// then waits (postHeld) until they are; a registration waits while the
// channel's previous line is still being taken out (removalPending). A queue
// write that failed holds both, and no channel takes a new image, until a
// retried write succeeds.
//
// An image keeps its unique name until the service refuses it: a post that
// failed goes again under the same object key (the storage then holds one
// object, not two), and from Stored and Registering every restart registers
// it again under that name, which the service answers with its "registered
// already" when an earlier registration got through. A name whose
// registration the service refused three times is given up for a new one, so
// that no answer the program does not know repeats a request for ever.
//
// A post the storage refused stored nothing, so the image goes again under a
// new name, with a policy and signature the job asks for afresh; only a
// refusal of such a post counts towards ending the job.
struct UploadChannel {
    // Where the channel's current image stands.
    enum class Stage {
        Idle,          // nothing under way: done, or waiting to ask for a name again
        AwaitingName,  // the unique-name request is out
        Storing,       // the storage post is out
        Stored,        // in storage under uniqueName; its registration is not out
        Registering,   // the registration is out
        BackingOff,    // waiting before the image is sent again
        AwaitingPermit,  // refused by the storage: a fresh policy and signature are asked for
    };

    // What happened on the channel.
    enum class Event {
        Reply,            // a complete HTTP response to the stage's request
        TransportError,   // the stage's request got no complete response
        TimeOut,          // the channel's time-out: no progress for its period
        Restart,          // the connection came back after an outage
        ImageUnreadable,  // the image could not be opened as a regular file within the limit
        BackOffEnded,     // the wait after a passing storage failure is over
        PermitRenewed,    // the job's request for a fresh policy and signature was answered
    };

    struct Outcome final {
        Stage stage = Stage::Idle;
        Event event = Event::Reply;
        int status = 0;
        std::string_view body;
        // Counted storage refusals in a row before this one.
        int storageRefusals = 0;
        // The image holds a unique name from the service already.
        bool named = false;
        // The post went out with a policy and a unique name both asked for
        // since the channel's last storage refusal.
        bool renewed = false;
        // Registrations of the image's current name the service refused so far.
        int nameRefusals = 0;
    };

    // What the channel does next.
    enum class Step {
        KeepGoing,       // leave what is under way alone
        StoreImage,      // post the image under the name just given
        RegisterImage,   // the storage holds it: register it
        Registered,      // count it, drop its queue line, take the next image
        WaitForTimeOut,  // nothing now; the time-out takes the image up again
        StartOverLater,  // the service refused the registration: at the time-out the image goes under a new name
        BackOff,         // a passing failure: send the image again after the back-off
        RenewPermit,     // the storage refused it: a fresh policy and signature, then a new name
        CountRefusal,    // refused although the post had a fresh policy and name: counted, then as RenewPermit
        StopJob,         // the storage refused too often in a row: the job ends
        CountNameRefusal,  // the service refused the registration: counted, then as WaitForTimeOut
        RegisterAgain,   // ask the registration again under the same unique name
        AskNameAgain,    // start the image again from its unique-name request
        PostAgain,       // post the image again under the name it holds: the same object, never a second one
        SkipImage,       // leave the image queued and take the channel's next one
    };

    static constexpr int kMaxStorageRefusals = 3;
    // Refusals of one name's registration after which the image goes under a new name.
    static constexpr int kMaxNameRefusals = 3;

    // The one place that decides a channel's next step.
    static Step next(const Outcome& outcome);

    // Index in the job's filesToUpload of the current image (counter, counter1, counter2).
    std::int32_t position = 0;
    // The last unique name from the service (newName1, newName2, newName3),
    // and whether it is the current image's: it is kept until the service
    // refuses it or the channel takes its next image.
    std::string uniqueName;
    bool named = false;
    // The current image is opened once when the channel takes it: the
    // storage form's bytes and the registration's size come from that
    // descriptor (UploadChannels.h holds it).
    std::int32_t imagePosition = -1;
    std::uint64_t imageLength = 0;

    Stage stage = Stage::Idle;
    // Counts the requests of the channel. A request remembers the attempt it
    // belongs to, and a reply to an earlier one is ignored.
    std::uint64_t attempt = 0;
    std::uint64_t requestAttempt = 0;
    // Storage posts in a row that the storage refused although they carried
    // a fresh policy and name.
    int storageRefusals = 0;
    // The channel's policy and name were asked for since its last refusal.
    bool renewed = false;
    // Refusals of the current name's registration.
    int nameRefusals = 0;
    // The queue line of the channel's last registered image is still being
    // written out of the queue file; its next registration waits for that,
    // so that a crash leaves at most one registered image per channel listed.
    bool removalPending = false;
    // The stored image's registration waits for that, or for the job's lines.
    bool waitingRegistration = false;
    // The image has its name, but its post waits until the job's lines are
    // in the queue file: nothing goes to storage that a crash could leave
    // unlisted.
    bool postHeld = false;
};
