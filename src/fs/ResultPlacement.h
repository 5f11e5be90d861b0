#pragma once

// Putting a finished result where it belongs without ever losing what stood
// there. The bytes go to a hidden temporary file (".tuji-XXXXXX.part") in the
// target's folder and are flushed to the disk; only a complete, flushed file
// is moved into place. A failure at any step (no space, no permission, a
// flush that did not reach the disk) removes the temporary file and leaves
// every other file as it was; a kill leaves at most the temporary file.
// Nothing is ever written through a link.

#include "fs/FileIdentity.h"

#include <string>
#include <string_view>

namespace tuji {

struct PlacedResult {
    bool written = false;
    std::string path;   // where the result now stands (when written)
    std::string reason; // why nothing was written, program text
};

// Replaces `path` with the bytes, but only while `path` is still the file
// `source` described when it was read: not replaced, and not a link.
// The result keeps the source's permission bits and, where the process may
// give them, its owner and group (a web server must still read it).
PlacedResult ReplaceSourceWithResult(std::string_view path, const FileIdentity& source,
                                     std::string_view bytes);

// Never replaces anything: the result takes `path` when nothing stands
// there, else the first free "<base>_1.<ext>", "<base>_2.<ext>", ... in the
// same folder. The result takes the permission bits, owner and group of
// `source` (the file it was made from, links followed).
PlacedResult PlaceResultUnderFreeName(std::string_view path, std::string_view bytes,
                                      const FileIdentity& source);

// "<base>_<n>.<ext>" beside `path` ("<base>_<n>" when the name has no
// extension).
std::string NumberedName(std::string_view path, int n);

// True for the temporary names above, so a walk leaves what a killed run
// left behind alone.
bool IsTemporaryResultName(std::string_view name);

} // namespace tuji
