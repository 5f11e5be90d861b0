// Decoding a title's script string and its %XX / %uXXXX escapes.

#include "FuzzInput.h"
#include "collect/ScriptUnescape.h"

#include <string_view>

using namespace tuji;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ScriptUnescape(text);
    return 0;
}
