// The first pass of the resume check: the service is asked about each queued
// event, then about the collections and image categories side by side; the
// lines of whatever no longer exists leave the queue, and the closing step
// asks for room for what is left.

#include "resume/ResumeCheck.h"

#include "framework/FolderItem.h"
#include "framework/HTTPSocket.h"
#include "framework/InternetHeaders.h"
#include "framework/MessageBox.h"
#include "framework/Text.h"
#include "mainwindow/WindowUpload.h"
#include "resume/QueueLine.h"
#include "resume/ResumeCheckState.h"
#include "resume/ResumeSteps.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using Chain = ResumeCheckState::Chain;

// One kind of look-up of the first pass.
struct CheckKind {
    QueueLine::Key key;
    const char* goneText;
    // Names the ids whose lines went, in the "nothing left" message.
    const char* sentence;
    std::vector<std::int32_t> WindowUpload::*ids;
    std::int32_t WindowUpload::*counter;
    std::vector<std::int32_t> WindowUpload::*removed;
    std::shared_ptr<framework::HTTPSocket> WindowUpload::*client;
    std::string (*url)(std::int32_t id);
};

const CheckKind kEvents{
    QueueLine::Key::Event,
    "Error-Event no longer exists",
    " The following events were not found in Plinthway and hence the associated files in upload queue have been "
    "deleted.",
    &WindowUpload::eventIdArray,
    &WindowUpload::tempEventCounter,
    &WindowUpload::removedEventList,
    &WindowUpload::HTTPSocketEventName,
    &resume::eventNameUrl,
};

const CheckKind kCollections{
    QueueLine::Key::Collection,
    "Error-Collection no longer exists",
    " The following collections were not found in Plinthway and hence the associated files in upload queue have "
    "been deleted.",
    &WindowUpload::colIdArray,
    &WindowUpload::tempColCounter,
    &WindowUpload::removedColList,
    &WindowUpload::HTTPSocketColName,
    &resume::collectionNameUrl,
};

const CheckKind kCategories{
    QueueLine::Key::Category,
    "Error-Category no longer exists",
    " The following categories were not found in Plinthway and hence the associated files in upload queue have "
    "been deleted.",
    &WindowUpload::catIdArray,
    &WindowUpload::tempCatCounter,
    &WindowUpload::removedCatList,
    &WindowUpload::HTTPSocketCatName,
    &resume::categoryNameUrl,
};

void post(WindowUpload& window, const CheckKind& kind, std::int32_t id)
{
    (window.*kind.client)->Post(kind.url(id));
}

std::string idList(const std::vector<std::int32_t>& ids)
{
    std::vector<std::string> texts;
    texts.reserve(ids.size());
    for (const std::int32_t id : ids)
        texts.push_back(framework::Str(id));
    return framework::Join(texts, ",");
}

void removeAll(std::vector<std::int32_t>& ids, std::int32_t id)
{
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}

// Closes the check: sends the space check for the images the remaining
// lines name, or says that nothing is left. `kinds` are those looked up last,
// whose removed ids the message names.
void askForRoom(WindowUpload& window, const std::vector<const CheckKind*>& kinds);

void closingStep(WindowUpload& window, std::initializer_list<const CheckKind*> kinds)
{
    auto& state = resume::checkState(window);
    if (state.closed)
        return;
    state.closed = true;
    resume::closeProgressWindow();

    // Each line a look at the disk: thousands are added up in slices.
    WindowUpload* const owner = &window;
    resume::walkLines(
        window, std::vector<std::string>(window.tempStrAr.rbegin(), window.tempStrAr.rend()),
        [owner](const std::string& line) {
            if (const auto image = QueueLine::read(line).existingImage())
                owner->totalResumeFileSizeToUpload += static_cast<double>(image->Length()) / 1024.0 / 1024.0;
        },
        [named = std::vector<const CheckKind*>(kinds)](WindowUpload& closing) { askForRoom(closing, named); });
}

void askForRoom(WindowUpload& window, const std::vector<const CheckKind*>& kinds)
{
    if (window.totalResumeFileSizeToUpload > 0) {
        if (!window.accountNo.empty())
            window.spaceTestResume->Post(
                resume::spaceCheckUrl(window.totalResumeFileSizeToUpload, window.accountNo));
        return;
    }

    std::string message = "There are no files to upload.";
    bool first = true;
    for (const CheckKind* kind : kinds) {
        const auto& removed = window.*(kind->removed);
        if (removed.empty())
            continue;
        if (!first)
            message += framework::EndOfLine() + framework::EndOfLine();
        message += kind->sentence + framework::EndOfLine() + framework::EndOfLine() + idList(removed);
        first = false;
    }
    framework::MessageBox::Show(message);
    resume::clearResumeLists(window);
}

// The collections' and image categories' chains end one after the other;
// the check closes once neither runs and at least one came to its end.
void closeWhenBothEnded(WindowUpload& window)
{
    const auto& state = resume::checkState(window);
    if (state.collections == Chain::Running || state.categories == Chain::Running)
        return;
    if (state.collections != Chain::Finished && state.categories != Chain::Finished)
        return;
    if (state.collections != Chain::Idle && state.categories != Chain::Idle)
        closingStep(window, {&kCollections, &kCategories});
    else if (state.collections != Chain::Idle)
        closingStep(window, {&kCollections});
    else
        closingStep(window, {&kCategories});
}

Chain& chainOf(WindowUpload& window, const CheckKind& kind)
{
    auto& state = resume::checkState(window);
    return &kind == &kCollections ? state.collections : state.categories;
}

void chainEnded(WindowUpload& window, const CheckKind& kind)
{
    if (&kind != &kEvents) {
        window.*kind.counter = 0;
        chainOf(window, kind) = Chain::Finished;
        closeWhenBothEnded(window);
        return;
    }

    window.tempEventCounter = 0;
    window.tempColCounter = 0;
    window.tempCatCounter = 0;
    auto& state = resume::checkState(window);
    state.collections = window.colIdArray.empty() ? Chain::Idle : Chain::Running;
    state.categories = window.catIdArray.empty() ? Chain::Idle : Chain::Running;
    if (state.collections == Chain::Running)
        post(window, kCollections, window.colIdArray[0]);
    if (state.categories == Chain::Running)
        post(window, kCategories, window.catIdArray[0]);
    if (state.collections == Chain::Idle && state.categories == Chain::Idle)
        closingStep(window, {&kEvents});
}

// A chain that cannot go on: the progress window goes, and the other chain,
// if one runs beside it, still closes the check. A check that ends here after
// a look-up the service never answered says so, rather than only vanish.
void chainStopped(WindowUpload& window, const CheckKind& kind, bool timedOut = false)
{
    resume::closeProgressWindow();
    auto& state = resume::checkState(window);
    state.unanswered = state.unanswered || timedOut;
    if (&kind != &kEvents) {
        chainOf(window, kind) = Chain::Stopped;
        closeWhenBothEnded(window);
        if (state.closed || state.collections == Chain::Running || state.categories == Chain::Running)
            return;
    }
    if (state.unanswered) {
        state.unanswered = false;
        framework::MessageBox::Show(resume::kNoAnswer);
    }
}

bool timedOut(int code)
{
    return code == framework::HTTPSocket::ErrorTimedOut;
}

void checkReply(ResumeCheck& check, WindowUpload& window, const CheckKind& kind, const std::string& content)
{
    const auto& ids = window.*kind.ids;
    std::int32_t& counter = window.*kind.counter;
    if (counter < 0 || static_cast<std::size_t>(counter) >= ids.size())
        return;
    // Nothing would ever send the next look-up: end the chain as if the
    // connection had failed, rather than leave the progress window up.
    if (content.empty()) {
        chainStopped(window, kind);
        return;
    }

    if (framework::Contains(content, kind.goneText)) {
        const std::vector<std::string> fields = framework::Split(framework::Trim(content), "-");
        if (fields.size() >= 3) {
            const std::int32_t gone = framework::ValInt32(fields[2]);
            const auto dropped = resume::dropLines(
                window, [&](const std::string& line) { return QueueLine::belongsTo(line, kind.key, gone); });
            if (dropped > 0)
                resume::addOnce(window.*kind.removed, gone);
            if (&kind == &kEvents) {
                removeAll(window.eventIdsNotColsAll, gone);
                removeAll(window.eventIdsNotColsFav, gone);
            }
            check.UpdateFile();
        }
    }

    ++counter;
    if (static_cast<std::size_t>(counter) < ids.size()) {
        post(window, kind, ids[static_cast<std::size_t>(counter)]);
        return;
    }
    chainEnded(window, kind);
}

} // namespace

void ResumeCheck::HTTPSocketEventName_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                   const std::string& content)
{
    checkReply(*this, window_, kEvents, content);
}

void ResumeCheck::HTTPSocketEventName_Error(int code)
{
    chainStopped(window_, kEvents, timedOut(code));
}

void ResumeCheck::HTTPSocketColName_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                 const std::string& content)
{
    checkReply(*this, window_, kCollections, content);
}

void ResumeCheck::HTTPSocketColName_Error(int code)
{
    chainStopped(window_, kCollections, timedOut(code));
}

void ResumeCheck::HTTPSocketCatName_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                 const std::string& content)
{
    checkReply(*this, window_, kCategories, content);
}

void ResumeCheck::HTTPSocketCatName_Error(int code)
{
    chainStopped(window_, kCategories, timedOut(code));
}
