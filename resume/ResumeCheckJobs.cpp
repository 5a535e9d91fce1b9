// The second pass of the resume check: once the service has room, one job
// per queued collection, image category and built-in collection of an
// event is rebuilt from the queue lines and started.

#include "resume/ResumeCheck.h"

#include "framework/FolderItem.h"
#include "framework/HTTPSecureSocket.h"
#include "framework/HTTPSocket.h"
#include "framework/InternetHeaders.h"
#include "framework/MessageBox.h"
#include "framework/Text.h"
#include "mainwindow/SpaceReply.h"
#include "mainwindow/WindowUpload.h"
#include "resume/QueueLine.h"
#include "resume/ResumeSteps.h"
#include "resume/ResumedJob.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// One chain of the second pass.
struct JobChain {
    std::shared_ptr<framework::HTTPSocket> WindowUpload::*client;
    std::vector<std::int32_t> WindowUpload::*ids;
    std::int32_t WindowUpload::*counter;
    std::string (*url)(std::int32_t id);
    const char* goneText;
    // The lines a gone reply takes with it.
    QueueLine::Key goneKey;
    // Collections and image categories: the key of the lines a job takes.
    QueueLine::Key key;
    // Events: the built-in collection of the lines a job takes.
    std::int32_t builtInCollection;
};

const JobChain kCollections{&WindowUpload::HTTPSocketColName1,
                            &WindowUpload::colIdArray,
                            &WindowUpload::tempColCounter,
                            &resume::collectionNameUrl,
                            "Error-Collection no longer exists",
                            QueueLine::Key::Collection,
                            QueueLine::Key::Collection,
                            0};
const JobChain kCategories{&WindowUpload::HTTPSocketCatName1,
                           &WindowUpload::catIdArray,
                           &WindowUpload::tempCatCounter,
                           &resume::categoryNameUrl,
                           "Error-Category no longer exists",
                           QueueLine::Key::Category,
                           QueueLine::Key::Category,
                           0};
const JobChain kFavourites{&WindowUpload::HTTPSocketEventFavName,
                           &WindowUpload::eventIdsNotColsFav,
                           &WindowUpload::tempFavEventCounter,
                           &resume::eventNameUrl,
                           "Error-Event no longer exists",
                           QueueLine::Key::Event,
                           QueueLine::Key::Collection,
                           -1};
const JobChain kAllImages{&WindowUpload::HTTPSocketEventAllName,
                          &WindowUpload::eventIdsNotColsAll,
                          &WindowUpload::tempAllEventCounter,
                          &resume::eventNameUrl,
                          "Error-Event no longer exists",
                          QueueLine::Key::Event,
                          QueueLine::Key::Collection,
                          -2};

void startChain(WindowUpload& window, const JobChain& chain)
{
    const auto& ids = window.*chain.ids;
    if (ids.empty())
        return;
    window.*chain.counter = 0;
    (window.*chain.client)->Post(chain.url(ids[0]));
}

void startChains(WindowUpload& window)
{
    startChain(window, kCollections);
    startChain(window, kCategories);
    startChain(window, kFavourites);
    startChain(window, kAllImages);
}

// The resumed jobs post at once, and a post without the login's policy and
// signature is refused: the chains start once the window holds the pair. A
// login's request that ended without one is followed by one more ask.
void startChainsWithPermission(WindowUpload& window, bool mayAsk)
{
    if (!window.policy.empty() && !window.signature.empty()) {
        startChains(window);
        return;
    }
    if (!window.HTTPSocketSignature->isBusy()) {
        if (!mayAsk) {
            framework::MessageBox::Show(resume::kNoPermission);
            return;
        }
        window.askForSignature();
        mayAsk = false;
    }
    const std::uint64_t run = window.resumeRun;
    const std::weak_ptr<WindowUpload> weak = std::static_pointer_cast<WindowUpload>(window.shared_from_this());
    window.whenSignatureSettled([weak, run, mayAsk](bool) {
        const auto owner = weak.lock();
        if (owner && owner->isOpen() && owner->resumeRun == run)
            startChainsWithPermission(*owner, mayAsk);
    });
}

// The id the chain asked about last; none when its counter is out of range.
std::optional<std::int32_t> askedId(WindowUpload& window, const JobChain& chain)
{
    const auto& ids = window.*chain.ids;
    const std::int32_t counter = window.*chain.counter;
    if (counter < 0 || static_cast<std::size_t>(counter) >= ids.size())
        return std::nullopt;
    return ids[static_cast<std::size_t>(counter)];
}

void nextId(WindowUpload& window, const JobChain& chain)
{
    const auto& ids = window.*chain.ids;
    std::int32_t& counter = window.*chain.counter;
    ++counter;
    if (static_cast<std::size_t>(counter) < ids.size()) {
        (window.*chain.client)->Post(chain.url(ids[static_cast<std::size_t>(counter)]));
        return;
    }
    counter = 0;
}

// A reply that says the id is gone ends the chain and takes that id's lines
// out of the queue.
void failureReply(ResumeCheck& check, WindowUpload& window, const JobChain& chain, const std::string& content)
{
    const std::vector<std::string> fields = framework::Split(framework::Trim(content), "-");
    if (fields.size() < 3)
        return;
    const std::int32_t gone = framework::ValInt32(fields[2]);
    resume::dropLines(window,
                      [&](const std::string& line) { return QueueLine::belongsTo(line, chain.goneKey, gone); });
    check.UpdateFile();
}

// Gathers the job's images from the queue lines as they are now, in slices,
// then hands the job over and asks the chain's next look-up.
void startWithImages(WindowUpload& window, const JobChain& chain, ResumedJob job,
                     std::function<bool(const std::string&)> takes)
{
    auto gathered = std::make_shared<ResumedJob>(std::move(job));
    resume::walkLines(
        window, window.tempStrAr,
        [gathered, takes = std::move(takes)](const std::string& line) {
            if (!takes(line))
                return;
            if (auto image = QueueLine::read(line).existingImage())
                gathered->filesToUpload.push_back(std::move(image));
        },
        [gathered, &chain](WindowUpload& owner) {
            resume::startResumedJob(owner, *gathered);
            nextId(owner, chain);
        });
}

std::string joined(const std::vector<std::string>& fields, std::size_t from, std::size_t to)
{
    return framework::Join(std::vector<std::string>(fields.begin() + static_cast<std::ptrdiff_t>(from),
                                                    fields.begin() + static_cast<std::ptrdiff_t>(to)),
                           "-");
}

struct CollectionReply {
    std::string name;
    std::int32_t id = 0;
    std::string eventName;
    std::int32_t eventId = 0;
};

bool isWholeNumber(const std::string& text)
{
    const std::size_t from = !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > from && text.size() - from <= 10
           && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                          [](char c) { return c >= '0' && c <= '9'; });
}

// "name-id-event name-event id", read from the end: the service escapes no
// "-" and no word inside the names, so the event id is the last field and
// the id asked about the nearest one before the event's name. Such a reply
// is a found reply whatever the names hold ("Error" too).
std::optional<CollectionReply> foundCollectionReply(const std::vector<std::string>& fields, std::int32_t asked)
{
    if (fields.size() < 4 || !isWholeNumber(fields.back()))
        return std::nullopt;
    const std::size_t last = fields.size() - 1;
    for (std::size_t idAt = last - 1; idAt-- > 1;)
        if (fields[idAt] == framework::Str(asked))
            return CollectionReply{joined(fields, 0, idAt), asked, joined(fields, idAt + 1, last),
                                   framework::ValInt32(fields[last])};
    return std::nullopt;
}

// A reply that does not name the id asked about is read by position, the
// event id still the last field.
std::optional<CollectionReply> readCollectionReply(const std::vector<std::string>& fields)
{
    if (fields.size() < 4)
        return std::nullopt;
    const std::size_t last = fields.size() > 4 ? fields.size() - 1 : 3;
    return CollectionReply{fields[0], framework::ValInt32(fields[1]), joined(fields, 2, last),
                           framework::ValInt32(fields[last])};
}

void collectionReply(ResumeCheck& check, WindowUpload& window, const JobChain& chain, const std::string& content)
{
    if (content.empty())
        return;
    const auto asked = askedId(window, chain);
    if (!asked)
        return;
    if (framework::Contains(content, chain.goneText)) {
        failureReply(check, window, chain, content);
        return;
    }
    const std::vector<std::string> fields = framework::Split(framework::Trim(content), "-");
    auto found = foundCollectionReply(fields, *asked);
    // Any other reply with "Error" in it is the service's failure: the chain ends.
    if (!found && framework::Contains(content, "Error"))
        return;
    if (!found)
        found = readCollectionReply(fields);

    if (found) {
        ResumedJob job;
        job.eventId = found->eventId;
        job.eventName = found->eventName;
        if (&chain == &kCategories) {
            job.catId = found->id;
            job.categoryName = found->name;
        } else {
            job.collectionId = found->id;
            job.collectionName = found->name;
        }
        const QueueLine::Key key = chain.key;
        const std::int32_t id = *asked;
        startWithImages(window, chain, std::move(job),
                        [key, id](const std::string& line) { return QueueLine::belongsTo(line, key, id); });
        return;
    }
    nextId(window, chain);
}

void eventReply(ResumeCheck& check, WindowUpload& window, const JobChain& chain, const std::string& content)
{
    const auto asked = askedId(window, chain);
    if (content.empty() || !asked)
        return;
    if (framework::Contains(content, chain.goneText)) {
        failureReply(check, window, chain, content);
        return;
    }

    const std::vector<std::string> fields = framework::Split(framework::Trim(content), "-");
    // "name-id": the id asked about as the last field makes a found reply,
    // whatever the name holds; any other reply with "Error" in it ends the chain.
    const bool found = fields.size() >= 2 && fields.back() == framework::Str(*asked);
    if (!found && framework::Contains(content, "Error"))
        return;
    if (fields.size() >= 2) {
        // "name-id": a "-" inside the name leaves the id the last field.
        ResumedJob job;
        job.eventId = framework::ValInt32(fields.back());
        job.favSelected = &chain == &kFavourites;
        job.eventName = joined(fields, 0, fields.size() - 1);
        job.collectionName = &chain == &kFavourites ? "Favourites" : "All Images";
        const std::int32_t eventId = job.eventId;
        const QueueLine::Key key = chain.key;
        const std::int32_t builtIn = chain.builtInCollection;
        startWithImages(window, chain, std::move(job), [eventId, key, builtIn](const std::string& line) {
            return QueueLine::belongsTo(line, QueueLine::Key::Event, eventId)
                   && QueueLine::belongsTo(line, key, builtIn);
        });
        return;
    }
    nextId(window, chain);
}

} // namespace

void ResumeCheck::spaceTestResume_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                               const std::string& content)
{
    const std::string reply = framework::Trim(content);
    if (framework::Equals(reply, "true")) {
        startChainsWithPermission(window_, true);
        return;
    }
    if (const std::string message = SpaceReply::refusalMessage(content, window_.totalResumeFileSizeToUpload);
        !message.empty())
        framework::MessageBox::Show(message);
}

void ResumeCheck::spaceTestResume_Error(int code)
{
    // The resume ends here, its lines kept; without a word the photographer
    // would not know why nothing happened.
    if (code == framework::HTTPSocket::ErrorTimedOut)
        framework::MessageBox::Show(resume::kNoAnswer);
}

void ResumeCheck::HTTPSocketColName1_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                  const std::string& content)
{
    collectionReply(*this, window_, kCollections, content);
}

void ResumeCheck::HTTPSocketColName1_Error(int)
{
    resume::closeProgressWindow();
}

void ResumeCheck::HTTPSocketCatName1_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                  const std::string& content)
{
    collectionReply(*this, window_, kCategories, content);
}

void ResumeCheck::HTTPSocketCatName1_Error(int)
{
    resume::closeProgressWindow();
}

void ResumeCheck::HTTPSocketEventFavName_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                      const std::string& content)
{
    eventReply(*this, window_, kFavourites, content);
}

void ResumeCheck::HTTPSocketEventFavName_Error(int)
{
    resume::closeProgressWindow();
}

void ResumeCheck::HTTPSocketEventAllName_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                      const std::string& content)
{
    eventReply(*this, window_, kAllImages, content);
}

void ResumeCheck::HTTPSocketEventAllName_Error(int)
{
    resume::closeProgressWindow();
}
