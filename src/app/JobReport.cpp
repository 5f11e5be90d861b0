/*
 * Keeps a JobReport's outcomes in one vector guarded by one mutex. Every read and write takes the
 * lock, and readers get copies, so results stay usable after it is released.
 */
#include "app/JobReport.h"

#include <algorithm>

namespace tuji {

const char* ItemStateWord(ItemState state) {
    switch (state) {
    case ItemState::Saved:
        return "saved";
    case ItemState::Identical:
        return "identical";
    case ItemState::Failed:
        return "failed";
    case ItemState::Excluded:
        return "excluded";
    case ItemState::Modified:
        return "modified";
    }
    // Reached only for a value outside the enumerators, which reads as a failure.
    return "failed";
}

void JobReport::Clear() {
    std::lock_guard lock(mutex_);
    outcomes_.clear();
}

void JobReport::Add(ItemOutcome outcome) {
    std::lock_guard lock(mutex_);
    outcomes_.push_back(std::move(outcome));
    // The listener runs while the lock is held and std::mutex isn't recursive, so a listener must
    // not call back into this report.
    if (listener_) listener_(outcomes_.back());
}

void JobReport::Add(ItemState state, std::string source, std::string detail) {
    Add(ItemOutcome{state, std::move(source), std::move(detail)});
}

void JobReport::SetListener(Listener listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

int JobReport::Count(ItemState state) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(outcomes_.begin(), outcomes_.end(),
                                          [state](const auto& o) { return o.state == state; }));
}

int JobReport::Total() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(outcomes_.size());
}

std::vector<ItemOutcome> JobReport::Outcomes() const {
    std::lock_guard lock(mutex_);
    return outcomes_;
}

std::vector<ItemOutcome> JobReport::Failures() const {
    std::lock_guard lock(mutex_);
    std::vector<ItemOutcome> failed;
    std::copy_if(outcomes_.begin(), outcomes_.end(), std::back_inserter(failed),
                 [](const auto& o) { return o.state == ItemState::Failed; });
    return failed;
}

std::string JobReport::FailureListText() const {
    std::string text;
    // Failures() takes the lock itself, and this loop works on its copy. Two failures give
    // "a<TAB>r1\r\nb<TAB>r2", with no trailing line break.
    for (const auto& failure : Failures()) {
        if (!text.empty()) text += "\r\n";
        text += failure.source + '\t' + failure.detail;
    }
    return text;
}

} // namespace tuji
