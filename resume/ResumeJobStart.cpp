/*
 * Defines startResumedJob with an empty body, so calling it starts nothing.
 */
#include "resume/ResumedJob.h"

namespace resume {

void startResumedJob(WindowUpload&, const ResumedJob&) {}

} // namespace resume
