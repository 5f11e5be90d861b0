/*
 * Lists a folder's entries by passing the names from ReadFolderNames through a name test and
 * storing the passing ones as full paths. ListFolderEntries picks one test for the whole filter.
 * SearchFolderEntries runs one WildcardName pattern after another over the same names.
 * ListFilesByWholeName records the first pattern each name fits, then emits every fitting name
 * once, in name order or in pattern order. An EventPump ticked inside the loops keeps the window
 * responsive during long listings.
 */
#include "fs/FolderListing.h"

#include "app/Paths.h"
#include "fs/FolderNames.h"
#include "fs/WildcardName.h"
#include "regex/RegexFilter.h"
#include "text/TextOps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

namespace tuji {

namespace {

// Lets the window handle its events while a large folder is listed; only on
// the user-interface thread, and not more often than every 10 ms, which
// keeps listing a folder of thousands of names cheap.
class EventPump {
public:
    EventPump() {
        auto* app = QCoreApplication::instance();
        // Outside the user-interface thread, or when there is no application, Tick does nothing.
        active_ = app && QThread::currentThread() == app->thread();
        if (active_) clock_.start();
    }
    void Tick() {
        // Handles pending events at most once per 10 ms, counted from the last pass.
        if (!active_ || clock_.elapsed() < 10) return;
        QCoreApplication::processEvents();
        clock_.restart();
    }

private:
    bool active_ = false;
    QElapsedTimer clock_;
};

int AddPassing(std::string_view folder, const std::vector<std::string>& names,
               const std::function<bool(const std::string&)>& passes,
               std::vector<std::string>& result, EventPump& pump) {
    for (const std::string& name : names) {
        if (passes(name)) result.push_back(JoinPath(folder, name));
        pump.Tick();
    }
    // The count covers everything in result, including entries that were there before the call.
    return int(result.size());
}

} // namespace

int ListFolderEntries(std::string_view folder, std::string_view filter,
                      std::vector<std::string>& result, bool append, bool folders) {
    // Declared here rather than in its branch because the regex test captures it by reference and
    // runs after that branch has ended.
    RegexFilter pattern;
    EventPump pump;
    if (!append) result.clear();
    const std::string f = filter.empty() ? std::string("*") : std::string(filter);

    std::function<bool(const std::string&)> passes;
    if (f == "*.*" || f == "*") {
        passes = [](const std::string&) { return true; };
    } else if (StartsWithText(f, "*.") && FindLastText(f, "*") == 1) {
        // Takes the text after the star and lowercases it: "*.JPG" becomes ".jpg", which also fits
        // "a.Jpg".
        const std::string extension = LowerAscii(f.substr(1));
        passes = [extension](const std::string& name) {
            return EndsWithText(name, extension, Case::Ignore);
        };
    } else {
        pattern.Create(RegexFilter::WildcardToPattern(f));
        // A name passes when Execute returns more than zero.
        passes = [&pattern](const std::string& name) { return pattern.Execute(name) > 0; };
    }
    return AddPassing(folder, ReadFolderNames(folder, folders), passes, result, pump);
}

int SearchFolderEntries(std::string_view folder, std::string_view filter,
                        std::vector<std::string>& result, bool append, bool folders) {
    EventPump pump;
    const std::string f = filter.empty() ? std::string("*.*") : std::string(filter);
    const std::vector<std::string> patterns = SplitText(f, "|");
    if (!append) result.clear();
    const std::vector<std::string> names = ReadFolderNames(folder, folders);
    // Every pattern goes over all the names again, so "*.jpg|a*" lists a.jpg twice.
    for (const std::string& p : patterns) {
        const WildcardName wildcard(p);
        AddPassing(
            folder, names, [&wildcard](const std::string& name) { return wildcard.Matches(name); },
            result, pump);
    }
    return int(result.size());
}

int ListFilesByWholeName(std::string_view folder, std::string_view filter,
                         std::vector<std::string>& result, bool byPattern) {
    EventPump pump;
    result.clear();
    std::vector<WildcardName> patterns;
    for (const std::string& p : SplitText(filter, "|")) {
        const std::string trimmed = TrimSpaces(p);
        if (!trimmed.empty()) patterns.emplace_back(trimmed);
    }
    // A blank filter, or one made only of spaces, falls back to "*", which fits every file.
    if (patterns.empty()) patterns.emplace_back("*");
    const std::vector<std::string> names = ReadFolderNames(folder, false);
    // The first pattern each name fits; names.size() for none.
    std::vector<size_t> fits(names.size(), patterns.size());
    for (size_t i = 0; i < names.size(); ++i) {
        // Stops at the first fitting pattern, so with "*.jpg|a*" a.jpg counts for pattern 0 only.
        for (size_t k = 0; k < patterns.size() && fits[i] == patterns.size(); ++k)
            if (patterns[k].Matches(names[i])) fits[i] = k;
        pump.Tick();
    }
    const size_t rounds = byPattern ? patterns.size() : 1;
    // With "*.jpg|*.png" and the names a.png and b.jpg, fits is 1, 0. With byPattern there are two
    // rounds, giving b.jpg then a.png; otherwise a single round gives a.png, then b.jpg.
    for (size_t k = 0; k < rounds; ++k)
        for (size_t i = 0; i < names.size(); ++i)
            if (fits[i] < patterns.size() && (!byPattern || fits[i] == k))
                result.push_back(JoinPath(folder, names[i]));
    return int(result.size());
}

} // namespace tuji
