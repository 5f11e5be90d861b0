/*
 * Puts a job's result bytes on disk, either in place of the source file they came from or under
 * the first free numbered name. Both ways go through TemporaryResult, a hidden .tuji-XXXXXX.part
 * file in the target's folder that is filled, given the source's mode bits, synced and then
 * renamed into place; until Release it is unlinked when the object dies. Replacing checks the
 * source's device and inode both before and after writing, so a file swapped in meanwhile is left
 * alone.
 */
#include "fs/ResultPlacement.h"

#include "app/Paths.h"
#include "fs/DiskErrors.h"
#include "text/Encoding.h"
#include "text/TextOps.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tuji {
namespace {

constexpr char kTempPrefix[] = ".tuji-";
constexpr char kTempSuffix[] = ".part";

QByteArray Native(std::string_view path) {
    return QFile::encodeName(FsPath(path));
}

// A flushed temporary file beside the target; removed unless Release()d.
class TemporaryResult {
public:
    ~TemporaryResult() {
        if (!path_.isEmpty()) ::unlink(path_.constData());
    }
    // Empty text on success, else the reason.
    std::string Write(const QByteArray& folder, std::string_view bytes, const FileIdentity& like) {
        QByteArray pattern = folder + "/" + kTempPrefix + "XXXXXX" + kTempSuffix;
        // The second argument is the suffix length, 5 for ".part"; mkstemps replaces the six X's
        // with unique characters and creates the file itself.
        const int fd = ::mkstemps(pattern.data(), static_cast<int>(sizeof kTempSuffix - 1));
        if (fd < 0) return DiskErrorText(errno);
        // Recorded before filling, so a failed write still removes the partial file.
        path_ = pattern;
        std::string reason = Fill(fd, bytes, like);
        // close reports errors of delayed writes on some file systems (NFS).
        if (::close(fd) != 0 && reason.empty()) reason = DiskErrorText(errno);
        return reason;
    }
    const QByteArray& path() const { return path_; }
    void Release() { path_.clear(); }

private:
    static std::string Fill(int fd, std::string_view bytes, const FileIdentity& like) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            // write may take fewer bytes than asked, hence the loop; a write that takes zero bytes
            // is reported as a full disk.
            if (n <= 0) return DiskErrorText(n < 0 ? errno : ENOSPC);
            done += static_cast<size_t>(n);
        }
        // Only root may give a file away; anyone else keeps the file as theirs.
        if (like.valid && ::fchown(fd, like.owner, like.group) != 0) {
        }
        // Keeps only the permission bits of the source's mode, not its file-type bits.
        if (::fchmod(fd, static_cast<mode_t>(like.mode & 07777)) != 0) return DiskErrorText(errno);
        // Only bytes that reached the disk may take the source's place.
        if (::fdatasync(fd) != 0) return DiskErrorText(errno);
        return {};
    }

    QByteArray path_;
};

QByteArray FolderOf(const QByteArray& native) {
    const int slash = native.lastIndexOf('/');
    // "b.jpg" gives ".", "/b.jpg" gives "/", and "/a/b.jpg" gives "/a".
    if (slash < 0) return ".";
    if (slash == 0) return "/";
    return native.left(slash);
}

// rename that fails with EEXIST instead of replacing.
int RenameNoReplace(const char* from, const char* to) {
    // Returns 0 or the errno; EINVAL or ENOSYS mean the flag is not supported here.
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without the flag: a hard link also refuses a taken name.
    if (::link(from, to) != 0) return errno;
    ::unlink(from);
    return 0;
}

} // namespace

PlacedResult ReplaceSourceWithResult(std::string_view path, const FileIdentity& source,
                                     std::string_view bytes) {
    PlacedResult result;
    const QByteArray target = Native(path);
    const FileIdentity now = IdentityOf(path, false);
    // Checked with lstat: the name must still be the same regular file as the source, and not a
    // link.
    if (target.isEmpty() || !now.SameFileAs(source) || now.isLink || !S_ISREG(now.mode)) {
        result.reason = T("原文件在修改期间被改动或替换，未覆盖");
        return result;
    }
    TemporaryResult temp;
    result.reason = temp.Write(FolderOf(target), bytes, source);
    if (!result.reason.empty()) return result;
    // Checked again after the slow write, just before the rename.
    if (!IdentityOf(path, false).SameFileAs(source)) {
        result.reason = T("原文件在修改期间被改动或替换，未覆盖");
        return result;
    }
    // rename replaces the source in one step, so readers see either the old file or the new one.
    if (::rename(temp.path().constData(), target.constData()) != 0) {
        result.reason = DiskErrorText(errno);
        return result;
    }
    temp.Release();
    result.written = true;
    result.path = std::string(path);
    return result;
}

PlacedResult PlaceResultUnderFreeName(std::string_view path, std::string_view bytes,
                                      const FileIdentity& source) {
    PlacedResult result;
    const QByteArray first = Native(path);
    if (first.isEmpty()) {
        result.reason = DiskErrorText(ENOENT);
        return result;
    }
    TemporaryResult temp;
    result.reason = temp.Write(FolderOf(first), bytes, source);
    if (!result.reason.empty()) return result;
    for (int n = 0; n < 10000; ++n) {
        // Tries the path itself, then path_1, path_2 and on up to 9999; a taken name moves on to
        // the next, while any other error stops.
        const std::string candidate = n == 0 ? std::string(path) : NumberedName(path, n);
        const int error = RenameNoReplace(temp.path().constData(), Native(candidate).constData());
        if (error == EEXIST) continue;
        if (error != 0) {
            result.reason = DiskErrorText(error);
            return result;
        }
        temp.Release();
        result.written = true;
        result.path = candidate;
        result.reason.clear();
        return result;
    }
    result.reason = T("找不到可用的文件名");
    return result;
}

std::string NumberedName(std::string_view path, int n) {
    const std::string name = PathFileName(path, PathForm::File);
    const std::string folder = std::string(path.substr(0, path.size() - name.size()));
    const size_t dot = name.rfind('.');
    // A leading dot starts a hidden name, not an extension.
    if (dot == std::string::npos || dot == 0) return folder + name + "_" + std::to_string(n);
    return folder + name.substr(0, dot) + "_" + std::to_string(n) + name.substr(dot);
}

bool IsTemporaryResultName(std::string_view name) {
    // Any ".tuji-….part": the re-hosting job's own temporary names too.
    return name.size() > sizeof kTempPrefix - 1 + sizeof kTempSuffix - 1 &&
           StartsWithText(name, kTempPrefix) && EndsWithText(name, kTempSuffix);
}

} // namespace tuji
