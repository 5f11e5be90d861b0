#pragma once

// Walking through a long text marker pair after marker pair in one pass:
// each search starts at the cursor, which always stands on a character
// boundary, so no search goes back to the text's start and a whole walk
// stays linear in the text's length, however many pairs it holds.

#include "text/TextOps.h"

#include <string_view>

namespace tuji {

// The text between the next `start` marker at or after *cursor (0-based, a
// character boundary) and the first `end` marker after it, both found on
// character boundaries (ASCII letters folded with Case::Ignore). On success
// *cursor moves past the end marker; when either marker is missing the
// result is empty, *found false and *cursor stays.
std::string_view NextBetween(std::string_view text, std::string_view start, std::string_view end,
                             size_t& cursor, Case c = Case::Ignore, bool* found = nullptr);

} // namespace tuji
