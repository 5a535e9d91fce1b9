// What a channel does next, for every kind of outcome: the one decision
// behind all of its reply, error and timer handlers.

#include "jobs/UploadChannel.h"
#include "standin/WebEndpoint.h"
#include "transfer/TransferRequests.h"

#include <gtest/gtest.h>

namespace {

using Stage = UploadChannel::Stage;
using Event = UploadChannel::Event;
using Step = UploadChannel::Step;

struct Case final {
    const char* what;
    Stage stage;
    Event event;
    int status;
    const char* body;
    int refusals;
    Step expected;
    bool named = false;
    // The post carried a policy and a name asked for since the channel's last refusal.
    bool renewed = false;
    // Refusals of the current name's registration so far.
    int nameRefusals = 0;
};

const Case kCases[] = {
    // The unique name: only a safe name goes on to the storage.
    {"a name", Stage::AwaitingName, Event::Reply, 200, "NGW1005091000", 0, Step::StoreImage},
    {"a name with an error status but no Error in it", Stage::AwaitingName, Event::Reply, 500, "x7", 0, Step::StoreImage},
    {"an empty name", Stage::AwaitingName, Event::Reply, 200, "", 0, Step::WaitForTimeOut},
    {"an error reply", Stage::AwaitingName, Event::Reply, 200, "An error occurred", 0, Step::WaitForTimeOut},
    {"a name with a line break", Stage::AwaitingName, Event::Reply, 200, "x7\n", 0, Step::WaitForTimeOut},
    {"a name that climbs", Stage::AwaitingName, Event::Reply, 200, "../x", 0, Step::WaitForTimeOut},
    {"no name at all", Stage::AwaitingName, Event::TransportError, 0, "", 0, Step::WaitForTimeOut},

    // The storage post: 204 with a blank body is stored; a server error, a
    // cut, a request time-out or a slow-down passes; a refusal asks for a
    // fresh policy and a new name, and counts only when the refused post had
    // them already.
    {"204, empty", Stage::Storing, Event::Reply, 204, "", 0, Step::RegisterImage},
    {"204, blank", Stage::Storing, Event::Reply, 204, " \r\n\t", 0, Step::RegisterImage},
    {"200, empty", Stage::Storing, Event::Reply, 200, "", 0, Step::WaitForTimeOut},
    {"201 with a document", Stage::Storing, Event::Reply, 201, "<PostResponse/>", 0, Step::WaitForTimeOut},
    {"204 with text", Stage::Storing, Event::Reply, 204, "ok", 0, Step::WaitForTimeOut},
    {"a redirect", Stage::Storing, Event::Reply, 303, "", 0, Step::WaitForTimeOut},
    {"500", Stage::Storing, Event::Reply, 500, "<Error>InternalError</Error>", 2, Step::BackOff},
    {"503", Stage::Storing, Event::Reply, 503, "", 2, Step::BackOff},
    {"a cut connection", Stage::Storing, Event::TransportError, 0, "", 2, Step::BackOff},
    {"408", Stage::Storing, Event::Reply, 408, "<Error>RequestTimeout</Error>", 2, Step::BackOff, true, true},
    {"429", Stage::Storing, Event::Reply, 429, "<Error>SlowDown</Error>", 2, Step::BackOff, true, true},
    {"a refusal with the policy the job began with", Stage::Storing, Event::Reply, 403, "<Error>AccessDenied</Error>", 0,
     Step::RenewPermit, true},
    {"a refused key", Stage::Storing, Event::Reply, 400, "<Error>InvalidArgument</Error>", 0, Step::RenewPermit, true},
    {"a refusal with a fresh policy and name", Stage::Storing, Event::Reply, 403, "", 0, Step::CountRefusal, true, true},
    {"a second such refusal", Stage::Storing, Event::Reply, 400, "", 1, Step::CountRefusal, true, true},
    {"a third such refusal", Stage::Storing, Event::Reply, 403, "", 2, Step::StopJob, true, true},
    {"a third refusal, but not with a fresh policy", Stage::Storing, Event::Reply, 403, "", 2, Step::RenewPermit, true},

    // The fresh policy: the refused image then asks for a new name.
    {"the policy came", Stage::AwaitingPermit, Event::PermitRenewed, 0, "", 0, Step::AskNameAgain},
    {"the policy came, not waited for", Stage::Storing, Event::PermitRenewed, 0, "", 0, Step::KeepGoing, true},
    {"time-out, waiting for the policy", Stage::AwaitingPermit, Event::TimeOut, 0, "", 1, Step::RenewPermit},
    {"restart, waiting for the policy", Stage::AwaitingPermit, Event::Restart, 0, "", 1, Step::RenewPermit},
    {"a reply while waiting for the policy", Stage::AwaitingPermit, Event::Reply, 204, "", 0, Step::KeepGoing},

    // The registration, judged by its body whatever the status: SUCCESS and
    // no UNSUCCESSFUL, or the name registered already. Any other reply is a
    // refusal of the name, which is asked again until its third.
    {"success", Stage::Registering, Event::Reply, 200, "SUCCESS", 0, Step::Registered},
    {"success with blanks", Stage::Registering, Event::Reply, 200, " success\r\n", 0, Step::Registered},
    {"registered already", Stage::Registering, Event::Reply, 200, "UNSUCCESSFUL: this file is registered already", 0,
     Step::Registered},
    {"success with a server error", Stage::Registering, Event::Reply, 500, "SUCCESS", 0, Step::Registered},
    {"success with a redirect", Stage::Registering, Event::Reply, 302, "SUCCESS", 0, Step::Registered},
    {"registered already with a server error", Stage::Registering, Event::Reply, 502,
     "UNSUCCESSFUL: this file is registered already", 0, Step::Registered},
    {"unsuccessful", Stage::Registering, Event::Reply, 200, "UNSUCCESSFUL: no stored image", 0, Step::StartOverLater},
    {"unsuccessful with a server error", Stage::Registering, Event::Reply, 500, "UNSUCCESSFUL", 0, Step::StartOverLater},
    {"an empty reply", Stage::Registering, Event::Reply, 200, "", 0, Step::CountNameRefusal, true},
    {"a server error", Stage::Registering, Event::Reply, 500, "Internal Server Error", 0, Step::CountNameRefusal, true},
    {"another refusal", Stage::Registering, Event::Reply, 200, "Error: could not register", 0, Step::CountNameRefusal,
     true, false, 1},
    {"the name's third refusal", Stage::Registering, Event::Reply, 200, "Error: could not register", 0,
     Step::StartOverLater, true, false, 2},
    {"the name's third, a server error", Stage::Registering, Event::Reply, 503, "", 0, Step::StartOverLater, true, false,
     2},
    {"a lost reply", Stage::Registering, Event::TransportError, 0, "", 0, Step::WaitForTimeOut, true, false, 2},

    // The channel's time-out gives up what made no progress; a stored image keeps its name.
    {"time-out, nothing out", Stage::Idle, Event::TimeOut, 0, "", 0, Step::AskNameAgain},
    {"time-out, name out", Stage::AwaitingName, Event::TimeOut, 0, "", 0, Step::AskNameAgain},
    {"time-out, a stalled post", Stage::Storing, Event::TimeOut, 0, "", 0, Step::PostAgain, true},
    {"time-out, named, nothing out", Stage::Idle, Event::TimeOut, 0, "", 0, Step::PostAgain, true},
    {"time-out, stored", Stage::Stored, Event::TimeOut, 0, "", 0, Step::RegisterAgain},
    {"time-out, registration out", Stage::Registering, Event::TimeOut, 0, "", 0, Step::RegisterAgain},
    {"time-out, backing off", Stage::BackingOff, Event::TimeOut, 0, "", 0, Step::KeepGoing},

    // The restart after an outage continues from the stage: what was out is
    // asked again, but a post moving bytes is left alone.
    {"restart, nothing out", Stage::Idle, Event::Restart, 0, "", 0, Step::AskNameAgain},
    {"restart, named, nothing out", Stage::Idle, Event::Restart, 0, "", 0, Step::PostAgain, true},
    {"restart, name out", Stage::AwaitingName, Event::Restart, 0, "", 0, Step::AskNameAgain},
    {"restart, a post moving bytes", Stage::Storing, Event::Restart, 0, "", 0, Step::KeepGoing},
    {"restart, stored", Stage::Stored, Event::Restart, 0, "", 0, Step::RegisterAgain},
    {"restart, registration out", Stage::Registering, Event::Restart, 0, "", 0, Step::RegisterAgain},
    // The service is back: a channel backing off goes at once.
    {"restart, backing off, named", Stage::BackingOff, Event::Restart, 0, "", 0, Step::PostAgain, true},
    {"restart, backing off, no name", Stage::BackingOff, Event::Restart, 0, "", 0, Step::AskNameAgain},

    // An image that cannot be opened is left queued, whatever the stage.
    {"unreadable at the start", Stage::Idle, Event::ImageUnreadable, 0, "", 0, Step::SkipImage},
    {"unreadable later", Stage::Stored, Event::ImageUnreadable, 0, "", 0, Step::SkipImage},

    // The back-off's end posts again under the name the image holds.
    {"back-off over, named", Stage::BackingOff, Event::BackOffEnded, 0, "", 0, Step::PostAgain, true},
    {"back-off over, no name", Stage::BackingOff, Event::BackOffEnded, 0, "", 0, Step::AskNameAgain},
    {"back-off over, moved on", Stage::Idle, Event::BackOffEnded, 0, "", 0, Step::KeepGoing, true},

    // A reply for a stage that sent nothing changes nothing.
    {"a reply while stored", Stage::Stored, Event::Reply, 200, "SUCCESS", 0, Step::KeepGoing},
    {"a reply while idle", Stage::Idle, Event::Reply, 204, "", 0, Step::KeepGoing},
};

} // namespace

TEST(UploadChannelNext, EachOutcomeLeadsToItsStep)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UploadChannel::next({c.stage, c.event, c.status, c.body, c.refusals, c.named, c.renewed, c.nameRefusals}),
                  c.expected);
    }
}

TEST(UploadChannelNext, TheServicesRegisteredAlreadyAnswerIsTheOneTheProgramKnows)
{
    // The stand-in's answer to a second registration of one name.
    const std::string answer = std::string("UNSUCCESSFUL: ") + standin::WebEndpoint::kRegisteredAlready;
    EXPECT_TRUE(transfer::isRegisteredAlready(answer));
    EXPECT_FALSE(transfer::isRegistrationSuccess(answer));
    EXPECT_EQ(UploadChannel::next({Stage::Registering, Event::Reply, 200, answer, 0, true}), Step::Registered);
    // Any other refusal is not.
    EXPECT_FALSE(transfer::isRegisteredAlready("UNSUCCESSFUL: unknown file name"));
}
