#pragma once

// What became of each item of a job (an address, a reference, an image
// file), shared by the four jobs, their pages and the command line. Workers
// add outcomes from their own threads; the page reads the counts and the
// failure list once the job has drained.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tuji {

enum class ItemState { Saved, Identical, Failed, Excluded, Modified };

// The word the command line prints for a state: "saved", "identical",
// "failed", "excluded", "modified".
const char* ItemStateWord(ItemState state);

struct ItemOutcome {
    ItemState state = ItemState::Failed;
    std::string source; // address or file path, program text
    std::string detail; // the result's path, or for a failure its reason; program text
};

class JobReport {
public:
    using Listener = std::function<void(const ItemOutcome&)>;

    // Forgets the outcomes of an earlier run; the listener stays.
    void Clear();
    // Safe from any thread. The listener runs on the adding thread, under
    // the report's lock, so listeners see the outcomes in the order kept.
    void Add(ItemOutcome outcome);
    void Add(ItemState state, std::string source, std::string detail);
    // Set before the job starts (the command line prints each item).
    void SetListener(Listener listener);

    int Count(ItemState state) const;
    int Total() const;
    std::vector<ItemOutcome> Outcomes() const;
    std::vector<ItemOutcome> Failures() const;
    // One failure a line, "source<TAB>reason", CR LF between lines; program
    // text for the text-list editor in read mode.
    std::string FailureListText() const;

private:
    mutable std::mutex mutex_;
    std::vector<ItemOutcome> outcomes_;
    Listener listener_;
};

} // namespace tuji
