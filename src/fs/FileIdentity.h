#pragma once

// Which file or folder a path names right now (device and inode), so a walk
// can tell a folder it has already been through, however it was reached, and
// a writer can tell whether the file it read is still the one under a name.

#include <cstdint>
#include <string_view>

namespace tuji {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    unsigned mode = 0; // the type and permission bits of stat
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    bool valid = false;
    bool isLink = false; // only when asked not to follow links

    bool SameFileAs(const FileIdentity& other) const {
        return valid && other.valid && device == other.device && inode == other.inode;
    }
    bool operator<(const FileIdentity& other) const {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

// Invalid when nothing stands under the path. With followLinks false a link
// is described itself (isLink set), not what it points to.
FileIdentity IdentityOf(std::string_view path, bool followLinks);

} // namespace tuji
