// The rewriting of an article by the references its workers recorded.
//
// Input: flags, article \0 reference \0 reference ... Bit 0 of the flags
// makes every reference its own new address, which must give back the
// article unchanged (the bytes around the references are not ours to touch);
// otherwise each becomes a numbered address like a content name.

#include "FuzzInput.h"
#include "rehost/ReferenceRewrites.h"

#include <string>

using namespace tuji;
using namespace tuji::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzInput in = SplitInput(data, size, 64);
    const std::string_view article = in.Field(0);
    const bool identity = in.Flag(0);

    ReferenceRewrites rewrites;
    TUJI_FUZZ_CHECK(rewrites.ApplyTo(article) == article);
    for (size_t i = 1; i < in.fields.size(); ++i) {
        const std::string reference(in.fields[i]);
        rewrites.Add(reference, identity ? reference : "/files/img/" + std::to_string(i) + ".jpg");
    }
    const std::string result = rewrites.ApplyTo(article);
    if (identity) TUJI_FUZZ_CHECK(result == article);
    return 0;
}
