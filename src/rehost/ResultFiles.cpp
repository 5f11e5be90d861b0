/*
 * Creates the results folders and files by holding a descriptor for each folder level. Every later
 * lookup, create, link and rename is made relative to that descriptor with no-follow flags, so a
 * link found on the way is reported as a problem instead of being followed. The constructor walks
 * the relative path one segment at a time. WriteNew, Adopt and Replace each check valid() first
 * and look at the entry with EntryKind. They either hand an existing entry to Existing, or place
 * the bytes through a temporary file and a rename. Problem texts name paths relative to the base.
 */
#include "rehost/ResultFiles.h"

#include "app/Paths.h"
#include "text/Encoding.h"
#include "text/TextOps.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace tuji {

namespace {

// Every name handed to the system calls below passes through here, to go from program text to the
// file system's byte form.
std::string FsBytes(std::string_view text) {
    QByteArray bytes = QFile::encodeName(FsPath(text));
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::string Quoted(const std::string& shown) {
    return T("‘") + shown + T("’");
}

// Reads to the end of the file and retries on EINTR. On any other error it returns false, and
// `out` may hold only part of the content.
bool ReadAll(int fd, std::string& out) {
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        // A partial write only shortens the view, and the loop goes on with the rest.
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing would otherwise loop for ever.
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// What stands under `name` in the folder, without following a link:
// 0 nothing, 'f' a regular file, 'l' a link, 'd' a folder, '?' other.
char EntryKind(int dirFd, const std::string& name) {
    struct stat st {};
    // With AT_SYMLINK_NOFOLLOW a link reports as 'l', not as its target. Any failure of fstatat,
    // not only a missing name, reads as 0.
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
    if (S_ISLNK(st.st_mode)) return 'l';
    if (S_ISREG(st.st_mode)) return 'f';
    if (S_ISDIR(st.st_mode)) return 'd';
    return '?';
}

std::string TemporaryName() {
    static std::atomic<unsigned> counter{0};
    // A name such as ".tuji-1234-0a1b2c3d-7.part" combines the process id, a random seed drawn
    // once per process and an atomic counter, so workers of one process never draw the same name.
    static const unsigned seed = std::random_device{}();
    char name[64];
    std::snprintf(name, sizeof name, ".tuji-%d-%08x-%u.part", static_cast<int>(getpid()), seed,
                  counter.fetch_add(1));
    return name;
}

} // namespace

ResultFolder::ResultFolder(std::string_view base, std::string_view relative) {
    // The base is opened without O_NOFOLLOW, so it alone may be a link.
    int fd = open(FsBytes(base).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        problem_ = T("无法打开文件夹") + Quoted(std::string(base));
        return;
    }
    path_ = std::string(base);
    std::string rel = ReplaceText(relative, "\\", "/");
    for (const std::string& segment : SplitText(rel, "/")) {
        // Empty and "." segments are skipped, so "files//img" and "./files/img" open the same
        // folders.
        if (segment.empty() || segment == ".") continue;
        shownPath_ += (shownPath_.empty() ? "" : "/") + segment;
        path_ += "/" + segment;
        std::string name = FsBytes(segment);
        int next = -1;
        // A ".." segment is never opened: `next` stays -1, and the walk fails at the check below.
        if (segment != "..") {
            next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next < 0 && errno == ENOENT) {
                // Workers of one article may race here: a folder made by
                // another one is as good.
                if (mkdirat(fd, name.c_str(), 0777) == 0 || errno == EEXIST)
                    next =
                        openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            }
        }
        // For example, a link named "img" gives the link message, and a regular file gives
        // "不是文件夹". problem_ is set and fd_ stays -1, so valid() is false.
        if (next < 0) {
            char kind = EntryKind(fd, name);
            if (kind == 'l')
                problem_ = Quoted(shownPath_) + T("是链接，不向链接指向的地方写入");
            else if (kind != 0 && kind != 'd')
                problem_ = Quoted(shownPath_) + T("不是文件夹");
            else
                problem_ = T("无法创建文件夹") + Quoted(shownPath_);
            close(fd);
            return;
        }
        // The parent is closed only after the child is open, so at most two descriptors are held
        // at any time.
        close(fd);
        fd = next;
    }
    fd_ = fd;
}

ResultFolder::~ResultFolder() {
    if (fd_ >= 0) close(fd_);
}

int ResultFolder::WriteTemporary(std::string_view bytes, std::string* tempName,
                                 std::string* problem) {
    // Up to eight names are tried. Only a name clash (EEXIST) moves on to the next name; any other
    // error gives up at once.
    for (int attempt = 0; attempt < 8; ++attempt) {
        *tempName = TemporaryName();
        int fd = openat(fd_, tempName->c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            break;
        }
        // On the disk before the rename: a rewritten article replaces the
        // previous run's result, which a crash must not leave empty.
        bool ok = WriteAll(fd, bytes) && fdatasync(fd) == 0;
        // The descriptor is always closed, and a failed close fails the write even when the data
        // went out.
        ok = close(fd) == 0 && ok;
        if (ok) return 0;
        unlinkat(fd_, tempName->c_str(), 0);
        break;
    }
    *problem = T("写入") + Quoted(shownPath_) + T("失败");
    return -1;
}

// What already stands under the name: the same image, or a failure.
ResultWrite ResultFolder::Existing(const std::string& fsName, const std::string& shown,
                                   const std::function<bool()>& same, std::string* problem) {
    switch (EntryKind(fd_, fsName)) {
    case 'l':
        *problem = Quoted(shown) + T("是链接，不向链接指向的地方写入");
        return ResultWrite::Failed;
    case 'f':
        // same() runs only on a regular file, so the comparison never reads through a link.
        // Folders and other kinds fail in the default case.
        if (same()) return ResultWrite::Identical;
        *problem = Quoted(shown) + T("已存在，内容不同");
        return ResultWrite::Failed;
    default:
        *problem = Quoted(shown) + T("已存在，不是文件");
        return ResultWrite::Failed;
    }
}

ResultWrite ResultFolder::WriteNew(std::string_view name, std::string_view bytes,
                                   std::string* problem) {
    if (!valid()) {
        *problem = problem_;
        return ResultWrite::Failed;
    }
    const std::string shown = shownPath_ + "/" + std::string(name);
    const std::string fsName = FsBytes(name);
    // The whole file is read with O_NOFOLLOW and compared byte for byte; a file that cannot be
    // read counts as different.
    auto same = [&] {
        std::string there;
        int fd = openat(fd_, fsName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        bool read = fd >= 0 && ReadAll(fd, there);
        if (fd >= 0) close(fd);
        return read && there == bytes;
    };
    // A name already in use is judged without writing anything.
    if (EntryKind(fd_, fsName) != 0) return Existing(fsName, shown, same, problem);

    std::string temp;
    if (WriteTemporary(bytes, &temp, problem) != 0) return ResultWrite::Failed;
    // Never replaces: two workers saving the same content race for the name
    // and the loser finds the winner's identical file.
    if (renameat2(fd_, temp.c_str(), fd_, fsName.c_str(), RENAME_NOREPLACE) == 0)
        return ResultWrite::Written;
    // errno is saved because the unlinkat calls below may change it.
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // File systems without the flag: a hard link never replaces either.
        if (linkat(fd_, temp.c_str(), fd_, fsName.c_str(), 0) == 0) {
            unlinkat(fd_, temp.c_str(), 0);
            return ResultWrite::Written;
        }
        error = errno;
    }
    unlinkat(fd_, temp.c_str(), 0);
    // A clash here means the name appeared after the first look, for example from another worker.
    // It is judged like any existing entry, so identical bytes give Identical.
    if (error == EEXIST) return Existing(fsName, shown, same, problem);
    *problem = T("写入") + Quoted(shown) + T("失败");
    return ResultWrite::Failed;
}

ResultWrite ResultFolder::Adopt(std::string_view name,
                                const std::function<bool(const std::string&)>& save,
                                const std::function<bool(const std::string&)>& same,
                                std::string* problem) {
    if (!valid()) {
        *problem = problem_;
        return ResultWrite::Failed;
    }
    const std::string shown = shownPath_ + "/" + std::string(name);
    const std::string fsName = FsBytes(name);
    // The callbacks work with full paths, not with the folder's descriptor, so they get base path
    // + name.
    const std::string path = path_ + "/" + std::string(name);
    // Compared only once the name is known to be a regular file, not a link.
    auto sameHere = [&] { return same(path); };
    if (EntryKind(fd_, fsName) != 0) return Existing(fsName, shown, sameHere, problem);
    if (save(path)) return ResultWrite::Written;
    // When save fails but the name now exists, a racing writer got there first, and the entry is
    // judged as existing; otherwise the write fails.
    if (EntryKind(fd_, fsName) != 0) return Existing(fsName, shown, sameHere, problem);
    *problem = T("写入") + Quoted(shown) + T("失败");
    return ResultWrite::Failed;
}

ResultWrite ResultFolder::Replace(std::string_view name, std::string_view bytes,
                                  std::string* problem) {
    if (!valid()) {
        *problem = problem_;
        return ResultWrite::Failed;
    }
    const std::string shown = shownPath_ + "/" + std::string(name);
    const std::string fsName = FsBytes(name);
    // Only a missing name or a regular file may be replaced.
    char kind = EntryKind(fd_, fsName);
    if (kind == 'l') {
        *problem = Quoted(shown) + T("是链接，不向链接指向的地方写入");
        return ResultWrite::Failed;
    }
    if (kind != 0 && kind != 'f') {
        *problem = Quoted(shown) + T("已存在，不是文件");
        return ResultWrite::Failed;
    }
    std::string temp;
    if (WriteTemporary(bytes, &temp, problem) != 0) return ResultWrite::Failed;
    // A rename replaces a link planted since the look above, never what it
    // points to.
    if (renameat(fd_, temp.c_str(), fd_, fsName.c_str()) == 0) return ResultWrite::Written;
    unlinkat(fd_, temp.c_str(), 0);
    *problem = T("写入") + Quoted(shown) + T("失败");
    return ResultWrite::Failed;
}

} // namespace tuji
