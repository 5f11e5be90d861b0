#include "fs/AtomicWrite.h"

#include "app/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tuji {

namespace {

// A rename only makes the new name durable; the bytes behind it must be on
// the disk first, or a crash right after can leave an empty file where a
// good one stood.
bool SyncToDisk(QFile& file) {
    if (!file.flush()) return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fdatasync(file.handle()) == 0;
#endif
}

bool WriteAll(QFile& file, std::string_view bytes) {
    const qint64 n = static_cast<qint64>(bytes.size());
    return file.write(bytes.data(), n) == n && SyncToDisk(file);
}

} // namespace

AtomicWriteResult WriteFileAtomic(std::string_view path, std::string_view bytes, ReplaceMode mode) {
    const QString target = FsPath(path);
    if (target.isEmpty()) return AtomicWriteResult::Failed;
    const QFileInfo info(target);
    // Never through a link, and never over one: the link's target belongs to
    // someone else, and the link itself is the user's arrangement.
    if (info.isSymLink())
        return mode == ReplaceMode::Keep ? AtomicWriteResult::NameTaken : AtomicWriteResult::Failed;
    if (mode == ReplaceMode::Keep && info.exists()) return AtomicWriteResult::NameTaken;
    if (info.exists() && !info.isFile()) return AtomicWriteResult::Failed;

    QTemporaryFile temp(info.absolutePath() + "/.tuji-XXXXXX.part");
    if (!temp.open() || !WriteAll(temp, bytes)) return AtomicWriteResult::Failed;
    const QFile::Permissions permissions =
        info.exists() ? info.permissions()
                      : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    temp.setPermissions(permissions);
    temp.close();

    if (mode == ReplaceMode::Keep) {
        // QFile::rename never replaces an existing file (renameat2 with
        // RENAME_NOREPLACE, or link + unlink, on Linux), so two writers racing
        // for one name cannot both win.
        if (temp.rename(target)) {
            temp.setAutoRemove(false);
            return AtomicWriteResult::Written;
        }
        return QFileInfo::exists(target) ? AtomicWriteResult::NameTaken : AtomicWriteResult::Failed;
    }
    // rename() swaps the name in one step: readers see the old file or the
    // new one, never a mixture.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0)
        return AtomicWriteResult::Failed;
    temp.setAutoRemove(false);
    return AtomicWriteResult::Written;
}

} // namespace tuji
