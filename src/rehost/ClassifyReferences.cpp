/*
 * Builds one article's queue from the references found in it. Every occurrence is first recorded
 * as a place, including repeats and ones dropped later. The distinct written texts are then walked
 * from last to first. Each is dropped, with a reason, when it is empty after trimming, uses
 * another scheme, cannot be resolved or is excluded; otherwise it becomes an entry carrying its
 * download, fetch and shown addresses.
 */
#include "rehost/ClassifyReferences.h"

#include "rehost/ReferenceRules.h"
#include "rehost/RemoveDuplicates.h"
#include "text/Encoding.h"

#include <unordered_map>

namespace tuji {

ArticleQueue ClassifyReferences(const std::vector<FoundReference>& found,
                                const ArticleCharset& charset, std::string_view oldDomain,
                                const std::function<bool(const std::string&)>& isExcluded) {
    ArticleQueue queue;
    queue.charset = charset;
    std::vector<std::string> written;
    written.reserve(found.size());
    // The same text as written always decodes to the same address.
    std::unordered_map<std::string, std::string> addressOf;
    // Places cover every occurrence, so a rewrite reaches each copy of a repeated reference.
    for (const FoundReference& f : found) {
        written.push_back(f.asWritten);
        // emplace keeps the first decoding of a text; later copies would decode to the same
        // address anyway.
        addressOf.emplace(f.asWritten, f.address);
        queue.places.emplace_back(f.offset, f.asWritten.size());
    }
    auto asText = [&charset](std::string_view bytes) {
        return Utf8ToTextLenient(AddressForDisplay(bytes, charset));
    };
    std::vector<std::string> distinct = RemoveDuplicates(written);
    // Walking backwards makes row 0 the last distinct reference in the article.
    for (auto it = distinct.rbegin(); it != distinct.rend(); ++it) {
        const std::string& reference = *it;
        std::string trimmed = TrimBlanks(addressOf[reference]);
        if (trimmed.empty()) {
            queue.dropped.push_back({reference, DropReason::Empty, {}});
            continue;
        }
        if (KindOfReference(trimmed) == ReferenceKind::OtherScheme) {
            queue.dropped.push_back({reference, DropReason::NotFetched, asText(trimmed)});
            continue;
        }
        std::optional<std::string> address = DownloadAddress(trimmed, oldDomain);
        if (!address) {
            queue.dropped.push_back(
                {reference, DropReason::RelativeWithoutOldDomain, asText(trimmed)});
            continue;
        }
        std::string shown = asText(*address);
        // An empty function means no exclusions, so nothing is dropped here.
        if (isExcluded && isExcluded(shown)) {
            queue.dropped.push_back({reference, DropReason::Excluded, shown});
            continue;
        }
        std::string fetch = AddressForFetch(*address, charset);
        queue.entries.push_back({reference, std::move(*address), std::move(fetch), shown});
    }
    return queue;
}

} // namespace tuji
