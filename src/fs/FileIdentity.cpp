/*
 * Reads a path's stat data into a FileIdentity, either following a final link or describing the
 * link itself.
 */
#include "fs/FileIdentity.h"

#include "app/Paths.h"

#include <QFile>
#include <sys/stat.h>

namespace tuji {

FileIdentity IdentityOf(std::string_view path, bool followLinks) {
    FileIdentity identity;
    const QByteArray native = QFile::encodeName(FsPath(path));
    // A path with no native form, or one that stat cannot read, yields the default identity with
    // valid false.
    if (native.isEmpty()) return identity;
    struct stat info {};
    const int rc =
        followLinks ? ::stat(native.constData(), &info) : ::lstat(native.constData(), &info);
    if (rc != 0) return identity;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    identity.mode = static_cast<unsigned>(info.st_mode);
    identity.owner = static_cast<std::uint32_t>(info.st_uid);
    identity.group = static_cast<std::uint32_t>(info.st_gid);
    // Only lstat can report a link, so isLink stays false whenever links are followed.
    identity.isLink = S_ISLNK(info.st_mode);
    identity.valid = true;
    return identity;
}

} // namespace tuji
