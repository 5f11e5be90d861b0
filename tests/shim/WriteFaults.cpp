// Preloaded into a child test process (LD_PRELOAD) to make writes into one
// folder fail the way a full disk, a lost write-back or a kill does. Tests
// run as root, so permission bits cannot stop a write; this can.
//
//   TUJI_FAULT_DIR  the folder, with a trailing "/": only files under it fail
//   TUJI_FAULT      write-enospc: the first write stores half, then ENOSPC
//                   fsync-enospc: writes succeed, but fsync and fdatasync
//                                 lose the data (the file is emptied) and
//                                 report ENOSPC, as a failed write-back does
//                   kill-write:   the first write stores half, then SIGKILL
//                   anything else: no fault (the harness's control run)

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace {

bool Faulty(int fd) {
    const char* dir = std::getenv("TUJI_FAULT_DIR");
    if (!dir || !*dir) return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    return std::strncmp(target, dir, std::strlen(dir)) == 0;
}

bool FaultIs(const char* kind) {
    const char* fault = std::getenv("TUJI_FAULT");
    return fault && std::strcmp(fault, kind) == 0;
}

template <typename F> F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

int LoseData(int fd, const char* name) {
    if (Faulty(fd) && FaultIs("fsync-enospc")) {
        if (::ftruncate(fd, 0) != 0) {
        }
        errno = ENOSPC;
        return -1;
    }
    return Next<int (*)(int)>(name)(fd);
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
    static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (Faulty(fd) && (FaultIs("write-enospc") || FaultIs("kill-write"))) {
        static bool halfWritten = false;
        if (!halfWritten && size > 1) {
            halfWritten = true;
            const ssize_t n = real(fd, data, size / 2);
            if (FaultIs("kill-write")) ::kill(::getpid(), SIGKILL);
            return n;
        }
        errno = ENOSPC;
        return -1;
    }
    return real(fd, data, size);
}

int fsync(int fd) {
    return LoseData(fd, "fsync");
}

int fdatasync(int fd) {
    return LoseData(fd, "fdatasync");
}

} // extern "C"
