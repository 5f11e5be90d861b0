/*
 * Implements the SettingsDisk layer on the platform's own file calls (Windows CRT and Win32 calls,
 * or POSIX), each giving 0 or an errno value, and builds ReplaceWholeFile on top of that interface
 * alone. A save runs in a fixed order: refuse a link, create a hidden, randomly named temporary
 * file beside the target, write every byte, sync, close, rename it over the target, then flush the
 * folder. RealSettingsDisk hands out one shared PlatformDisk, and SettingsDiskErrorText turns an
 * errno from any of these steps into program text.
 */
#include "settings/SettingsDisk.h"

#include "app/Paths.h"
#include "fs/DiskErrors.h"
#include "text/Encoding.h"
#include "text/TextOps.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <random>

#ifdef _WIN32
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tuji {

namespace {

// A bare file name has no folder part, so "." keeps the temporary file and the folder flush in the
// working folder, on the same filesystem as the target, as the final rename needs.
std::string FolderOf(const std::string& path) {
    std::string folder = PathFolder(path, PathForm::File);
    return folder.empty() ? std::string(".") : folder;
}

// A name no other writer picks: the target's name, a dot in front (hidden)
// and random letters behind.
std::string TempNameBeside(const std::string& target) {
    // Seeded once from std::random_device and shared by every call, so each call draws fresh
    // letters.
    static std::mt19937_64 random{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string tail;
    for (int i = 0; i < 8; ++i)
        tail += letters[random() % (sizeof letters - 1)];
    return JoinPath(FolderOf(target),
                    "." + PathFileName(target, PathForm::File) + "." + tail + ".tmp");
}

#ifdef _WIN32
// Windows calls take wide strings; elsewhere QFile::encodeName gives the bytes the file system
// expects.
std::wstring Native(const std::string& path) {
    return FsPath(path).toStdWString();
}
#else
QByteArray Native(const std::string& path) {
    return QFile::encodeName(FsPath(path));
}
#endif

class PlatformDisk final : public SettingsDisk {
public:
    // Reads in 64 KiB chunks until read gives 0 and retries on EINTR. On a read error it closes
    // the file and returns the read's errno, and `bytes` then holds whatever arrived before the
    // error.
    int ReadWhole(const std::string& path, std::string& bytes) override {
        bytes.clear();
#ifdef _WIN32
        int fd = -1;
        if (_wsopen_s(&fd, Native(path).c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0) != 0)
            return errno;
#else
        int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return errno;
#endif
        char buffer[64 * 1024];
        for (;;) {
#ifdef _WIN32
            int n = _read(fd, buffer, sizeof buffer);
#else
            ssize_t n = ::read(fd, buffer, sizeof buffer);
#endif
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                int error = errno;
                CloseFd(fd);
                return error;
            }
            if (n == 0) break;
            bytes.append(buffer, size_t(n));
        }
        CloseFd(fd);
        return 0;
    }

    // A missing path gives ENOENT, which ReplaceWholeFile takes as a target that does not exist
    // yet. On Windows any reparse point counts as a link, and lstat does not follow the link it
    // reports.
    int IsLink(const std::string& path, bool& link) override {
        link = false;
#ifdef _WIN32
        DWORD attributes = GetFileAttributesW(Native(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return ENOENT;
        link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
        struct stat st {};
        if (::lstat(Native(path).constData(), &st) != 0) return errno;
        link = S_ISLNK(st.st_mode);
#endif
        return 0;
    }

    // O_EXCL makes a taken name fail with EEXIST instead of opening someone else's file, and the
    // loop then tries a new name, up to 16 names before it gives up with EEXIST.
    int CreateTemp(const std::string& target, int& handle, std::string& tempPath) override {
        for (int attempt = 0; attempt < 16; ++attempt) {
            tempPath = TempNameBeside(target);
#ifdef _WIN32
            int fd = -1;
            if (_wsopen_s(&fd, Native(tempPath).c_str(),
                          _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYRW,
                          _S_IREAD | _S_IWRITE) != 0) {
                if (errno == EEXIST) continue;
                return errno;
            }
#else
            // The target's permission bits, or 0644 when it has none to copy. The file is created
            // 0600 and widened afterwards, and a failing fchmod leaves it at 0600.
            mode_t mode = 0644;
            struct stat st {};
            if (::stat(Native(target).constData(), &st) == 0) mode = st.st_mode & 07777;
            int fd =
                ::open(Native(tempPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                return errno;
            }
            // The settings file keeps the rights it had (readable by others).
            (void)::fchmod(fd, mode);
#endif
            handle = fd;
            return 0;
        }
        return EEXIST;
    }

    // One call, which may take only part of the data. Windows' _write takes an unsigned count, so
    // at most 1 GiB is offered per call, and ReplaceWholeFile loops over the rest.
    int Write(int handle, const char* data, size_t length, size_t& written) override {
        written = 0;
        for (;;) {
#ifdef _WIN32
            int n = _write(handle, data, unsigned(std::min<size_t>(length, 1u << 30)));
#else
            ssize_t n = ::write(handle, data, length);
#endif
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
            written = size_t(n);
            return 0;
        }
    }

    int Sync(int handle) override {
#ifdef _WIN32
        return _commit(handle) == 0 ? 0 : errno;
#else
        return ::fsync(handle) == 0 ? 0 : errno;
#endif
    }

    int Close(int handle) override {
        return CloseFd(handle);
    }

    // MOVEFILE_REPLACE_EXISTING lets the rename replace an existing target. On Windows every
    // failure comes back as EACCES.
    int Rename(const std::string& from, const std::string& to) override {
#ifdef _WIN32
        return MoveFileExW(Native(from).c_str(), Native(to).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                   ? 0
                   : EACCES;
#else
        return ::rename(Native(from).constData(), Native(to).constData()) == 0 ? 0 : errno;
#endif
    }

    int Remove(const std::string& path) override {
#ifdef _WIN32
        return _wunlink(Native(path).c_str()) == 0 ? 0 : errno;
#else
        return ::unlink(Native(path).constData()) == 0 ? 0 : errno;
#endif
    }

    // On POSIX, fsync on the folder makes the new directory entry left by the rename durable.
    int SyncFolder(const std::string& folder) override {
#ifdef _WIN32
        (void)folder; // a rename with MOVEFILE_WRITE_THROUGH is already on the disk
        return 0;
#else
        int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return errno;
        int result = ::fsync(fd) == 0 ? 0 : errno;
        ::close(fd);
        return result;
#endif
    }

    int MakeFolder(const std::string& path) override {
#ifdef _WIN32
        if (_wmkdir(Native(path).c_str()) == 0 || errno == EEXIST) return 0;
#else
        if (::mkdir(Native(path).constData(), 0755) == 0 || errno == EEXIST) return 0;
#endif
        return errno;
    }

    // The lock lasts until the descriptor is closed by Unlock. On Windows a sharing violation
    // surfaces as EACCES and is reported as EWOULDBLOCK; on POSIX, LOCK_NB makes flock fail at
    // once with EWOULDBLOCK instead of waiting.
    int Lock(const std::string& path, int& handle) override {
#ifdef _WIN32
        // Denying others every access is the lock: a second instance cannot open it.
        int fd = -1;
        if (_wsopen_s(&fd, Native(path).c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                      _SH_DENYRW, _S_IREAD | _S_IWRITE) != 0)
            return errno == EACCES ? EWOULDBLOCK : errno;
#else
        // Never through a link: a planted one would have us create a file
        // wherever it points.
        int fd = ::open(Native(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) return errno;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? EWOULDBLOCK : error;
        }
#endif
        handle = fd;
        return 0;
    }

    void Unlock(int handle) override {
        CloseFd(handle);
    }

private:
    static int CloseFd(int fd) {
#ifdef _WIN32
        return _close(fd) == 0 ? 0 : errno;
#else
        return ::close(fd) == 0 ? 0 : errno;
#endif
    }
};

} // namespace

// A function-local static built on first call; PlatformDisk keeps no state, so every caller can
// share it.
SettingsDisk& RealSettingsDisk() {
    static PlatformDisk disk;
    return disk;
}

int ReplaceWholeFile(SettingsDisk& disk, const std::string& path, std::string_view bytes) {
    bool link = false;
    int error = disk.IsLink(path, link);
    // ENOENT only means the target does not exist yet, and the rename will create it.
    if (error != 0 && error != ENOENT) return error;
    if (link) return ELOOP;

    int handle = -1;
    std::string temp;
    error = disk.CreateTemp(path, handle, temp);
    if (error != 0) return error;
    const char* p = bytes.data();
    size_t left = bytes.size();
    // Loops over partial writes: for 100 bytes, a write taking 60 leaves 40 for the next call.
    while (left > 0 && error == 0) {
        size_t written = 0;
        error = disk.Write(handle, p, left, written);
        // A write that takes nothing would take nothing forever.
        if (error == 0 && written == 0) error = ENOSPC;
        p += written, left -= written;
    }
    // Syncing before the rename keeps a crash from leaving a renamed but empty file.
    if (error == 0) error = disk.Sync(handle);
    // Close runs even after a failed write or sync, so the handle is never left open; its own
    // error counts only when nothing failed before it.
    int closed = disk.Close(handle);
    if (error == 0) error = closed;
    if (error == 0) error = disk.Rename(temp, path);
    if (error != 0) {
        // Remove's result is not checked, and the first error is what the caller gets.
        disk.Remove(temp);
        return error;
    }
    // The new name is in place either way; a folder that cannot be flushed
    // only leaves its durability to the system's own write-back.
    disk.SyncFolder(FolderOf(path));
    return 0;
}

std::string SettingsDiskErrorText(int error) {
    // The settings file itself is the one link the user may meet here.
    return error == ELOOP ? T("配置文件是一个链接") : DiskErrorText(error);
}

} // namespace tuji
