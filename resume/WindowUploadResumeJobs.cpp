// The second pass of the resume check: once the service has room, one job
// per queued collection, image category and built-in collection of an
// event is rebuilt from the queue lines and started.

#include "mainwindow/WindowUpload.h"

#include "framework/FolderItem.h"
#include "framework/HTTPSocket.h"
#include "framework/InternetHeaders.h"
#include "framework/MessageBox.h"
#include "framework/Text.h"
#include "resume/QueueLine.h"
#include "resume/ResumeSteps.h"
#include "resume/ResumedJob.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsageError = "Error while checking plinthway usage.";
constexpr const char* kNotEnoughSpace =
    "Your Venmarch Plinthway account doesn't seem to have enough space to upload these images.";

// One chain of the second pass.
struct JobChain {
    // Pointers to members let one set of functions serve all four chains: each names the socket,
    // id list and counter to use on the window passed in.
    std::shared_ptr<framework::HTTPSocket> WindowUpload::*client;
    std::vector<std::int32_t> WindowUpload::*ids;
    // Index into ids of the id asked about last. It goes back to 0 when the list is done.
    std::int32_t WindowUpload::*counter;
    std::string (*url)(std::int32_t id);
    // A failure reply has to contain this text before any line is taken out of the queue.
    const char* goneText;
    // The lines a gone reply takes with it.
    QueueLine::Key goneKey;
    // Collections and image categories: the key of the lines a job takes.
    QueueLine::Key key;
    // Events: the built-in collection of the lines a job takes.
    std::int32_t builtInCollection;
};

// collectionReply does not read builtInCollection, so the 0 here and in kCategories has no effect.
const JobChain kCollections{&WindowUpload::HTTPSocketColName1,
                            &WindowUpload::colIdArray,
                            &WindowUpload::tempColCounter,
                            &resume::collectionNameUrl,
                            "Error-Collection no longer exists",
                            QueueLine::Key::Collection,
                            QueueLine::Key::Collection,
                            0};
// collectionReply recognises this chain by its address and then fills the category fields of the
// job instead of the collection fields. Pass the constant itself, since a copy would be treated as
// a collection chain. The same goes for kFavourites in eventReply.
const JobChain kCategories{&WindowUpload::HTTPSocketCatName1,
                           &WindowUpload::catIdArray,
                           &WindowUpload::tempCatCounter,
                           &resume::categoryNameUrl,
                           "Error-Category no longer exists",
                           QueueLine::Key::Category,
                           QueueLine::Key::Category,
                           0};
// The two keys differ here. A reply that the event is gone removes lines by event id, while a job
// takes only those lines of the event whose collection is -1.
const JobChain kFavourites{&WindowUpload::HTTPSocketEventFavName,
                           &WindowUpload::eventIdsNotColsFav,
                           &WindowUpload::tempFavEventCounter,
                           &resume::eventNameUrl,
                           "Error-Event no longer exists",
                           QueueLine::Key::Event,
                           QueueLine::Key::Collection,
                           -1};
// Asks the same URL as kFavourites, but with its own socket, list and counter, so the two chains
// do not disturb each other.
const JobChain kAllImages{&WindowUpload::HTTPSocketEventAllName,
                          &WindowUpload::eventIdsNotColsAll,
                          &WindowUpload::tempAllEventCounter,
                          &resume::eventNameUrl,
                          "Error-Event no longer exists",
                          QueueLine::Key::Event,
                          QueueLine::Key::Collection,
                          -2};

// Posts only the first id. Later ids are posted by nextId when a reply has been handled, so a
// chain has one question under way at a time. An empty list posts nothing.
void startChain(WindowUpload& window, const JobChain& chain)
{
    const auto& ids = window.*chain.ids;
    if (ids.empty())
        return;
    window.*chain.counter = 0;
    (window.*chain.client)->Post(chain.url(ids[0]));
}

// The id the chain asked about last; none when its counter is out of range.
std::optional<std::int32_t> askedId(WindowUpload& window, const JobChain& chain)
{
    const auto& ids = window.*chain.ids;
    const std::int32_t counter = window.*chain.counter;
    // The sign is tested before the cast, because a negative counter would turn into a huge index.
    if (counter < 0 || static_cast<std::size_t>(counter) >= ids.size())
        return std::nullopt;
    return ids[static_cast<std::size_t>(counter)];
}

// Moves the chain on by one id. With the ids 12 and 15, the first call raises the counter to 1 and
// posts 15; the second raises it to 2, finds no id there, posts nothing and sets it back to 0.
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

// Any reply with "Error" in it ends the chain; one that says the id is gone
// takes that id's lines out of the queue as well.
void failureReply(WindowUpload& window, const JobChain& chain, const std::string& content)
{
    // Other errors say nothing about the id, so the queue keeps its lines.
    if (!framework::Contains(content, chain.goneText))
        return;
    // "Error-Collection no longer exists-42" splits into three fields, the last of which is the id
    // 42. With fewer fields there is no id to act on.
    const std::vector<std::string> fields = framework::Split(framework::Trim(content), "-");
    if (fields.size() < 3)
        return;
    const std::int32_t gone = framework::ValInt32(fields[2]);
    resume::dropLines(window,
                      [&](const std::string& line) { return QueueLine::belongsTo(line, chain.goneKey, gone); });
    window.UpdateFile();
}

// Goes through tempStrAr in order and checks the disk again for each line taken, so an image that
// has disappeared since the first pass is left out. An image named by two matching lines comes out
// twice.
std::vector<std::shared_ptr<framework::FolderItem>> imagesOf(const WindowUpload& window,
                                                             const std::function<bool(const std::string&)>& takes)
{
    std::vector<std::shared_ptr<framework::FolderItem>> images;
    for (const std::string& line : window.tempStrAr) {
        if (!takes(line))
            continue;
        if (auto image = QueueLine::read(line).existingImage())
            images.push_back(std::move(image));
    }
    return images;
}

// Puts back the "-" that splitting removed. The end is exclusive: the fields A, B, 42 from 0 to 2
// give "A-B". The caller keeps from at or below to, and to within the number of fields.
std::string joined(const std::vector<std::string>& fields, std::size_t from, std::size_t to)
{
    return framework::Join(std::vector<std::string>(fields.begin() + static_cast<std::ptrdiff_t>(from),
                                                    fields.begin() + static_cast<std::ptrdiff_t>(to)),
                           "-");
}

// Serves category replies too, with the category's name and id in the first two members.
struct CollectionReply {
    std::string name;
    std::int32_t id = 0;
    std::string eventName;
    std::int32_t eventId = 0;
};

// "name-id-event name-event id". The service escapes no "-" inside the
// names; such a name is found again around the id that was asked about, and
// the event id is the last field.
std::optional<CollectionReply> readCollectionReply(const std::vector<std::string>& fields, std::int32_t asked)
{
    if (fields.size() < 4)
        return std::nullopt;
    // With exactly four fields no name contains a "-", and these positions hold as they are.
    std::size_t idAt = 1;
    std::size_t last = 3;
    if (fields.size() > 4) {
        last = fields.size() - 1;
        // For the fields Black, White, 42, Gala, 7 and the asked id 42, last is 4 and the match is
        // at 2, which gives the name "Black-White", the event "Gala" and the event id 7. The bound
        // leaves at least one field for the event name. The first match wins, and without one the
        // id is read from field 1.
        for (std::size_t i = 1; i + 1 < last; ++i)
            if (fields[i] == framework::Str(asked)) {
                idAt = i;
                break;
            }
    }
    return CollectionReply{joined(fields, 0, idAt), framework::ValInt32(fields[idAt]), joined(fields, idAt + 1, last),
                           framework::ValInt32(fields[last])};
}

// Turns one reply of the collection or category chain into a started job and then asks about the
// next id. A reply with too few fields starts no job, but the chain still moves on.
void collectionReply(WindowUpload& window, const JobChain& chain, const std::string& content)
{
    if (content.empty())
        return;
    const auto asked = askedId(window, chain);
    if (!asked)
        return;
    if (framework::Contains(content, "Error")) {
        failureReply(window, chain, content);
        return;
    }

    if (const auto found = readCollectionReply(framework::Split(framework::Trim(content), "-"), *asked)) {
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
        // Lines are chosen by the id that was asked about, which came from the queue, not by the
        // one read out of the reply.
        job.filesToUpload = imagesOf(window, [&](const std::string& line) {
            return QueueLine::belongsTo(line, chain.key, *asked);
        });
        resume::startResumedJob(window, job);
    }
    nextId(window, chain);
}

// Works like collectionReply for the two built-in collections, but takes the event id from the
// reply; the asked id only has to exist.
void eventReply(WindowUpload& window, const JobChain& chain, const std::string& content)
{
    if (content.empty() || !askedId(window, chain))
        return;
    if (framework::Contains(content, "Error")) {
        failureReply(window, chain, content);
        return;
    }

    const std::vector<std::string> fields = framework::Split(framework::Trim(content), "-");
    if (fields.size() >= 2) {
        // "name-id": a "-" inside the name leaves the id the last field.
        ResumedJob job;
        // "Summer-Party-12" gives the event id 12 and the name "Summer-Party".
        job.eventId = framework::ValInt32(fields.back());
        job.favSelected = &chain == &kFavourites;
        job.eventName = joined(fields, 0, fields.size() - 1);
        job.collectionName = &chain == &kFavourites ? "Favourites" : "All Images";
        // Both tests are needed: the event alone would bring in its other collections, and -1 or
        // -2 alone would bring in the same built-in collection of other events.
        job.filesToUpload = imagesOf(window, [&](const std::string& line) {
            return QueueLine::belongsTo(line, QueueLine::Key::Event, job.eventId)
                   && QueueLine::belongsTo(line, chain.key, chain.builtInCollection);
        });
        resume::startResumedJob(window, job);
    }
    nextId(window, chain);
}

} // namespace

// Decides whether the second pass runs. Only the reply "true" starts the chains; a reply with
// "Error" in it and one that reports too little space end here with a message.
void WindowUpload::spaceTestResume_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                const std::string& content)
{
    const std::string reply = framework::Trim(content);
    if (framework::Equals(reply, "true")) {
        // The chains do not wait for one another. Each goes on from the replies to its own socket.
        startChain(*this, kCollections);
        startChain(*this, kCategories);
        startChain(*this, kFavourites);
        startChain(*this, kAllImages);
        return;
    }
    if (framework::Contains(content, "Error")) {
        framework::MessageBox::Show(kUsageError);
        return;
    }
    // Here the reply itself is the number of megabytes available and goes into the message as it
    // came.
    if (totalResumeFileSizeToUpload > 0)
        framework::MessageBox::Show(kNotEnoughSpace + framework::EndOfLine() + framework::EndOfLine()
                                    + "You are trying to upload " + framework::Format(totalResumeFileSizeToUpload, "#.##")
                                    + "MB but you seem to have only " + reply + "MB of space available.");
}

void WindowUpload::HTTPSocketColName1_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                   const std::string& content)
{
    // Only the text of the reply is used, since the service reports its failures there. The
    // handler's one choice is which chain the reply belongs to.
    collectionReply(*this, kCollections, content);
}

void WindowUpload::HTTPSocketColName1_Error(int)
{
    // A socket error posts no further id, so this chain stops where it was. The counter keeps its
    // value until startChain sets it to 0 again.
    resume::closeProgressWindow();
}

void WindowUpload::HTTPSocketCatName1_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                   const std::string& content)
{
    collectionReply(*this, kCategories, content);
}

void WindowUpload::HTTPSocketCatName1_Error(int)
{
    resume::closeProgressWindow();
}

void WindowUpload::HTTPSocketEventFavName_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                       const std::string& content)
{
    eventReply(*this, kFavourites, content);
}

void WindowUpload::HTTPSocketEventFavName_Error(int)
{
    resume::closeProgressWindow();
}

void WindowUpload::HTTPSocketEventAllName_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                       const std::string& content)
{
    eventReply(*this, kAllImages, content);
}

void WindowUpload::HTTPSocketEventAllName_Error(int)
{
    resume::closeProgressWindow();
}
