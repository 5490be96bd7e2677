#include "app/fill_report.h"

#include <ostream>
#include <utility>

namespace kestra::fill {

namespace {

// Problems beyond this many are counted, not listed.
constexpr size_t MaxListedProblems = 20;
// The line of progress is written again at each of this many steps.
constexpr size_t ProgressSteps = 1000;

}  // namespace

void Problems::add(std::string text) {
    if (count_++ < MaxListedProblems) list_.push_back(std::move(text));
}

void Problems::report(std::ostream& err, const char* nothing) const {
    for (const std::string& problem : list_) err << Program << ": " << problem << "\n";
    if (count_ > MaxListedProblems)
        err << Program << ": ... and " << count_ - MaxListedProblems << " more problems\n";
    err << Program << ": " << nothing << "\n";
}

void Progress::step(size_t done) {
    if (!on_ || (done != total_ &&
                 done * ProgressSteps / total_ == last_ * ProgressSteps / total_ && shown_))
        return;
    last_ = done;
    shown_ = true;
    err_ << "\r" << Program << ": " << done << " / " << total_ << " " << what_ << std::flush;
}

void Progress::end() {
    if (shown_) err_ << "\n";
    shown_ = false;
    on_ = false;
}

}  // namespace kestra::fill
