// The search service's answer: the hit walk with its markers, and each hit's
// image address and title, as the keyword job reads them.

#include "FuzzInput.h"
#include "collect/SearchResults.h"
#include "regex/RegexObject.h"
#include "text/Encoding.h"

#include <string>

using namespace tuji;
using namespace tuji::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RegexObject titleCleaner;
    static const bool prepared = (PrepareTitleCleaner(titleCleaner), true);
    (void)prepared;

    const std::string_view page(reinterpret_cast<const char*>(data), size);
    const int list = FindListPosition(page);
    TUJI_FUZZ_CHECK(list == -1 || (list >= 1 && size_t(list) <= page.size()));

    int cursor = list;
    for (int hits = 0;; ++hits) {
        const int before = cursor;
        const std::string hit = NextResultItem(page, cursor);
        if (hit.empty()) break;
        // The walk always moves on, so it ends after at most one hit per byte.
        TUJI_FUZZ_CHECK(cursor > before);
        TUJI_FUZZ_CHECK(size_t(hits) <= page.size());
        ItemImageAddress(hit);
        // Titles become file names: always whole program text.
        TUJI_FUZZ_CHECK(TextToUtf8(ItemTitle(hit, titleCleaner)).has_value());
    }
    TrimWideSpaces(page);
    return 0;
}
