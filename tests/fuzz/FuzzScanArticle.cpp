// The article scan: image tags found in any article bytes, their references
// classified against an old domain and exclusion wildcards, and every queued
// address prepared for the fetch and the list.
//
// Input: flags, excluded addresses \0 old domain \0 article (or reference).

#include "FuzzInput.h"
#include "rehost/ReferenceRules.h"
#include "rehost/ScanArticle.h"

#include <string>

using namespace tuji;
using namespace tuji::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzInput in = SplitInput(data, size, 3);
    ArticleScanner scanner(in.Field(0));
    std::string_view article = in.Field(2);

    // Flag bit 0: the third field is a reference, planted in the only tag of
    // an article; whatever its bytes, the scan gives it back as they stand.
    std::string planted;
    if (in.Flag(0)) {
        const std::string_view reference = in.Field(2);
        if (reference.empty() || reference.find_first_of("\"'<> ") != std::string_view::npos)
            return 0;
        planted = "<p>text</p><img src=\"" + std::string(reference) + "\"><p>more</p>";
        const auto captured = scanner.CapturedReferences(planted);
        TUJI_FUZZ_CHECK(captured.size() == 1 && captured[0] == reference);
        article = planted;
    }

    const ArticleQueue queue = scanner.ScanArticle(article, in.Field(1));
    for (const QueueEntry& entry : queue.entries) {
        // A queued reference was cut out of the article, byte for byte.
        TUJI_FUZZ_CHECK(!entry.reference.empty());
        TUJI_FUZZ_CHECK(article.find(entry.reference) != std::string_view::npos);
        TUJI_FUZZ_CHECK(!entry.downloadAddress.empty());
        AddressForFetch(entry.downloadAddress);
        AddressForDisplay(entry.downloadAddress);
    }
    for (const DroppedReference& dropped : queue.dropped)
        TUJI_FUZZ_CHECK(article.find(dropped.reference) != std::string_view::npos);
    return 0;
}
