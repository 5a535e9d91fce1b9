#include "jobs/UploadChannel.h"

#include "framework/Text.h"
#include "transfer/TransferRequests.h"

UploadChannel::Step UploadChannel::next(const Outcome& outcome)
{
    if (outcome.event == Event::ImageUnreadable)
        return Step::SkipImage;
    if (outcome.event == Event::BackOffEnded)
        return outcome.stage != Stage::BackingOff ? Step::KeepGoing
                                                  : outcome.named ? Step::PostAgain : Step::AskNameAgain;
    if (outcome.event == Event::PermitRenewed)
        return outcome.stage == Stage::AwaitingPermit ? Step::AskNameAgain : Step::KeepGoing;

    if (outcome.event == Event::TimeOut || outcome.event == Event::Restart) {
        // Whatever was out may be lost, and asking again is harmless: a name
        // costs nothing, a registration goes under the same name. Only a post
        // still moving bytes is left alone by the outage's restart; its time-out
        // means no progress for a whole period. A channel backing off after a
        // passing failure goes again as soon as the service is back.
        switch (outcome.stage) {
        case Stage::Idle:
            return outcome.named ? Step::PostAgain : Step::AskNameAgain;
        case Stage::AwaitingName:
            return Step::AskNameAgain;
        case Stage::Storing:
            return outcome.event == Event::TimeOut ? Step::PostAgain : Step::KeepGoing;
        case Stage::Stored:
        case Stage::Registering:
            return Step::RegisterAgain;
        case Stage::BackingOff:
            // The service answers again: the wait after the failure is over.
            if (outcome.event == Event::Restart)
                return outcome.named ? Step::PostAgain : Step::AskNameAgain;
            return Step::KeepGoing;
        case Stage::AwaitingPermit:
            // The policy's request got no usable answer: it is asked again.
            return Step::RenewPermit;
        }
        return Step::KeepGoing;
    }

    const bool reply = outcome.event == Event::Reply;
    switch (outcome.stage) {
    case Stage::AwaitingName:
        // The name goes into the object key, the form and the registration's
        // query exactly as the service sent it, so anything but a safe name
        // is an error reply.
        if (!reply || outcome.body.empty() || framework::Contains(outcome.body, "Error")
            || !transfer::isSafeServiceName(outcome.body))
            return Step::WaitForTimeOut;
        return Step::StoreImage;
    case Stage::Storing:
        if (!reply)
            return Step::BackOff;
        if (outcome.status == 204 && framework::Trim(std::string(outcome.body)).empty())
            return Step::RegisterImage;
        // A server error, a request time-out and a slow-down pass.
        if (outcome.status >= 500 || outcome.status == 408 || outcome.status == 429)
            return Step::BackOff;
        // A refusal (an expired policy, a key the storage will not hold)
        // stored nothing: the image goes again with a fresh policy under a new
        // name. Only refusals of posts that had both count, and a storage that
        // keeps refusing those ends the job.
        if (outcome.status >= 400 && outcome.status < 500) {
            if (!outcome.renewed)
                return Step::RenewPermit;
            return outcome.storageRefusals + 1 >= kMaxStorageRefusals ? Step::StopJob : Step::CountRefusal;
        }
        return Step::WaitForTimeOut;
    case Stage::Registering:
        // A lost reply: the service may have registered it, so the time-out
        // asks again under the same name.
        if (!reply)
            return Step::WaitForTimeOut;
        // The body says what the service did, whatever the status.
        if (transfer::isRegisteredAlready(outcome.body) || transfer::isRegistrationSuccess(outcome.body))
            return Step::Registered;
        // The service said it registered nothing under this name: nothing can
        // double when the image goes again under a new one.
        if (framework::Contains(outcome.body, "UNSUCCESSFUL"))
            return Step::StartOverLater;
        // Any other answer is asked again under the same name, which a
        // service that registered it answers "registered already"; one that
        // keeps refusing the name gets the image under a new one.
        return outcome.nameRefusals + 1 >= kMaxNameRefusals ? Step::StartOverLater : Step::CountNameRefusal;
    case Stage::Idle:
    case Stage::Stored:
    case Stage::BackingOff:
    case Stage::AwaitingPermit:
        return Step::KeepGoing;
    }
    return Step::KeepGoing;
}
