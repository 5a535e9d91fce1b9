#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

// What the resume check keeps beside the main window's resume properties.
struct ResumeCheckState final {
    // How one of the two chains that follow the events stands: the
    // collections' and the image categories' look-ups run side by side.
    enum class Chain { Idle, Running, Finished, Stopped };

    // Lines taken out of tempStrAr that the queue file may still hold. The
    // next rewrite takes them out of the file as it is then, so that what
    // other writers removed or added meanwhile stays as they left it.
    std::vector<std::string> droppedLines;
    Chain collections = Chain::Idle;
    Chain categories = Chain::Idle;
    // The closing step ran: one space check, or one "nothing left", per check.
    bool closed = false;
    // A look-up of the first pass was never answered (its request timed out).
    bool unanswered = false;
    // The queued paths that name a file which is no longer an image the
    // scan would take, in walk order, a path once per line.
    std::vector<std::string> notImages;
    // The walks over the queue lines run one at a time, in the order asked
    // for, so that jobs reach the uploads window in the order of the replies
    // that made them.
    bool walking = false;
    std::deque<std::function<void()>> waitingWalks;
};
