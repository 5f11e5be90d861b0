// One captured reference and an old domain through the reference rules:
// trimming, kind, the typed domain, resolution, and the forms for the fetch
// and the list, judged on their own and in the encoding of an article.
//
// Input: flags, old domain \0 reference.

#include "FuzzInput.h"
#include "rehost/ArticleCharset.h"
#include "rehost/ReferenceRules.h"
#include "text/Encoding.h"

#include <string>

using namespace tuji;
using namespace tuji::fuzz;

namespace {

// The web layer is handed printable ASCII only.
void CheckFetchForm(const std::string& address) {
    for (unsigned char c : address)
        TUJI_FUZZ_CHECK(c > 0x20 && c < 0x7F);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzInput in = SplitInput(data, size, 2);
    const std::string trimmed = TrimBlanks(in.Field(1));
    TUJI_FUZZ_CHECK(trimmed.size() <= in.Field(1).size());
    KindOfReference(trimmed);
    ParseSiteDomain(in.Field(0));

    const std::optional<std::string> address = DownloadAddress(trimmed, in.Field(0));
    const std::string_view any = address ? std::string_view(*address) : in.Field(1);

    // An address judged by its own bytes, as a page without a charset gives it.
    const ArticleCharset own = DetectArticleCharset(any);
    CheckFetchForm(AddressForFetch(any, own));
    TUJI_FUZZ_CHECK(IsValidUtf8(AddressForDisplay(any, own)));

    // The reference's own bytes stand for the article it came from.
    const ArticleCharset charset = DetectArticleCharset(in.Field(1));
    CheckFetchForm(AddressForFetch(any, charset));
    TUJI_FUZZ_CHECK(IsValidUtf8(AddressForDisplay(any, charset)));
    return 0;
}
