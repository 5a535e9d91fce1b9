#pragma once

#include <QObject>

#include <functional>
#include <memory>

class CCFTPUpload;
class QEvent;

namespace testsupport {

// Makes another job of the uploads window complete while a new job is being
// handed over: the first event dispatched while the window lists a job that
// has not started yet but has its row (the layout's pending events)
// completes `finishing`, whose end starts the first waiting job of the
// window; the hand-over goes on once `started` holds (the new job's first
// requests reached the service), waited for without running events, or,
// with `runEvents`, while events run, as the layout's wait may let the new
// job get on with its images. Installed on the application for its lifetime.
class HandOverProbe final : public QObject {
public:
    // `finishing` must be listed in the open uploads window, marked started
    // and without images, so that a restart completes it at once.
    HandOverProbe(std::shared_ptr<CCFTPUpload> finishing, std::function<bool()> started, bool runEvents = false);
    ~HandOverProbe() override;

    // Whether a hand-over was caught.
    bool fired() const { return fired_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<CCFTPUpload> finishing_;
    std::function<bool()> started_;
    bool runEvents_ = false;
    bool fired_ = false;
};

// A started job without images listed in the uploads window (opened when
// none is, with its connectivity check off), the `finishing` job a
// HandOverProbe needs.
std::shared_ptr<CCFTPUpload> listIdleStartedJob();

} // namespace testsupport
