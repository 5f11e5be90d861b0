// One captured reference and an old domain through the reference rules:
// trimming, kind, resolution, and the forms for the fetch and the list.
//
// Input: flags, old domain \0 reference.

#include "FuzzInput.h"
#include "rehost/ReferenceRules.h"
#include "text/Encoding.h"

#include <string>

using namespace tuji;
using namespace tuji::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzInput in = SplitInput(data, size, 2);
    const std::string trimmed = TrimBlanks(in.Field(1));
    TUJI_FUZZ_CHECK(trimmed.size() <= in.Field(1).size());
    KindOfReference(trimmed);

    const std::optional<std::string> address = DownloadAddress(trimmed, in.Field(0));
    const std::string_view any = address ? std::string_view(*address) : in.Field(1);

    // The web layer is handed printable ASCII only.
    for (unsigned char c : AddressForFetch(any))
        TUJI_FUZZ_CHECK(c > 0x20 && c < 0x7F);
    TUJI_FUZZ_CHECK(IsValidUtf8(AddressForDisplay(any)));
    return 0;
}
