#pragma once

// The file operations the settings engine reaches the disk through. The
// program uses RealSettingsDisk(); a test hands the engine a layer of its own
// that fails a chosen operation (the third write, the rename, a full disk) to
// prove that the file on disk is always either the whole old file or the
// whole new one.
//
// Paths are program text. Every operation gives 0 or an errno value.

#include <string>
#include <string_view>

namespace tuji {

class SettingsDisk {
public:
    virtual ~SettingsDisk() = default;

    // ENOENT when the file is missing.
    virtual int ReadWhole(const std::string& path, std::string& bytes) = 0;
    // `link` is set when the path itself is a symbolic link.
    virtual int IsLink(const std::string& path, bool& link) = 0;
    // A new, empty file in the folder of `target`, with the target's access
    // rights when the target exists.
    virtual int CreateTemp(const std::string& target, int& handle, std::string& tempPath) = 0;
    // May write fewer bytes than asked; `written` tells how many.
    virtual int Write(int handle, const char* data, size_t length, size_t& written) = 0;
    virtual int Sync(int handle) = 0;
    virtual int Close(int handle) = 0;
    // Replaces `to` in one step.
    virtual int Rename(const std::string& from, const std::string& to) = 0;
    virtual int Remove(const std::string& path) = 0;
    virtual int SyncFolder(const std::string& folder) = 0;
    // One level; an existing folder is no error.
    virtual int MakeFolder(const std::string& path) = 0;
    // An exclusive lock held until Unlock; EWOULDBLOCK when another holds it.
    // The file is created when missing and never written.
    virtual int Lock(const std::string& path, int& handle) = 0;
    virtual void Unlock(int handle) = 0;
};

SettingsDisk& RealSettingsDisk();

// Writes `bytes` to a temporary file beside `path`, flushes it to the disk
// and renames it over `path`: at every moment `path` is the whole old file or
// the whole new one. On failure the temporary file is removed and `path` is
// left as it was. A `path` that is a symbolic link is refused (ELOOP): the
// program never writes through a link, nor replaces one.
int ReplaceWholeFile(SettingsDisk& disk, const std::string& path, std::string_view bytes);

// The reason a save failed, program text ("磁盘空间不足"); a link in the
// settings file's place is named as such.
std::string SettingsDiskErrorText(int error);

} // namespace tuji
