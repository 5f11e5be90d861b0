// The article scan: the image tags of any article bytes read as a browser
// reads them, the article's encoding, entity decoding, and the queue made
// against an old domain and exclusion wildcards, with every queued address
// prepared for the fetch and the list.
//
// Input: flags, excluded addresses \0 old domain \0 article (or reference).

#include "FuzzInput.h"
#include "rehost/ArticleCharset.h"
#include "rehost/ImageTags.h"
#include "rehost/ScanArticle.h"
#include "text/Encoding.h"

#include <string>

using namespace tuji;
using namespace tuji::fuzz;

namespace {

bool PrintableAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c <= 0x20 || c >= 0x7F) return false;
    return true;
}

} // namespace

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

    const ArticleCharset charset = DetectArticleCharset(article);
    const std::string utf8 = ArticleToUtf8(article, charset);
    TUJI_FUZZ_CHECK(IsValidUtf8(utf8));
    // Well-formed UTF-8 articles convert back unchanged.
    if (charset.kind == ArticleCharset::Utf8 && IsValidUtf8(article))
        TUJI_FUZZ_CHECK(Utf8ToArticle(utf8, charset) == article);

    // Every reference is found where it says, as the article writes it.
    for (const FoundReference& found : FindImageReferences(article, charset)) {
        TUJI_FUZZ_CHECK(found.offset <= article.size() &&
                        article.compare(found.offset, found.asWritten.size(), found.asWritten) ==
                            0);
        DecodeEntities(found.asWritten, charset);
    }

    const ArticleQueue queue = scanner.ScanArticle(article, in.Field(1));
    for (const QueueEntry& entry : queue.entries) {
        TUJI_FUZZ_CHECK(!entry.reference.empty());
        TUJI_FUZZ_CHECK(article.find(entry.reference) != std::string_view::npos);
        TUJI_FUZZ_CHECK(!entry.downloadAddress.empty());
        // The web layer is handed printable ASCII only; the list program text.
        TUJI_FUZZ_CHECK(PrintableAscii(entry.fetchAddress));
        TUJI_FUZZ_CHECK(TextToUtf8(entry.shownAddress).has_value());
    }
    for (const DroppedReference& dropped : queue.dropped) {
        TUJI_FUZZ_CHECK(article.find(dropped.reference) != std::string_view::npos);
        TUJI_FUZZ_CHECK(TextToUtf8(dropped.shownAddress).has_value());
    }
    return 0;
}
