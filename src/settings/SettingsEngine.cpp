/*
 * Keeps an in-memory copy of the settings file (bracketed section headers followed by key=value
 * lines), changes it through a queue of edits and saves it with ReplaceWholeFile while holding an
 * exclusive lock on a companion ".lock" file. Open takes the lock in File mode and reads the file.
 * Each edit goes through Enqueue to CarryOut, which finds its place afresh and changes the copy
 * through Apply. Edits that changed bytes stay in unsaved_ until a save succeeds, and Commit
 * replays them on a re-read file when another program changed it. SettingsBatch holds saves back
 * until the outermost batch ends, and side files beside the settings hold byte blobs per key.
 */
#include "settings/SettingsEngine.h"

#include "app/Paths.h"
#include "fs/AtomicWrite.h"
#include "fs/Files.h"
#include "settings/SettingsNotices.h"
#include "text/Encoding.h"
#include "text/TextOps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

namespace tuji {

namespace {

// A section whose header cannot be found after this many appends is given up.
constexpr int kMaxHeaderAppends = 10;

// Lets Qt deliver waiting events. A handler that edits settings here reaches Enqueue while busy_
// is set, so its edit is queued and run by the outer loop.
void ProcessPendingEvents() {
    QCoreApplication::processEvents();
}

std::string Header(std::string_view section) {
    return "[" + std::string(section) + "]";
}

// A lone '\r' counts as a line end too.
bool EndsWithLineBreak(std::string_view file) {
    return !file.empty() && (file.back() == '\n' || file.back() == '\r');
}

// The start of the line end in front of the line that starts at `lineStart` (> 0).
size_t BreakBefore(std::string_view file, size_t lineStart) {
    if (lineStart >= 2 && file[lineStart - 1] == '\n' && file[lineStart - 2] == '\r')
        return lineStart - 2;
    return lineStart - 1;
}

} // namespace

// Saved, pending and memory-only results give an empty message.
std::string SettingsSaveMessage(const SettingsSaveResult& result) {
    switch (result.state) {
    case SettingsSaveState::NotHeld:
        return T("另一个岚舟·图集工坊正在使用配置文件，本次的配置没有保存。");
    case SettingsSaveState::Failed:
        return T("保存配置失败（") + SettingsDiskErrorText(result.error) +
               T("），配置文件保持原样，本次的改动没有保存。");
    default:
        return {};
    }
}

// The lock sits on path + ".lock", not on the settings file: a lock on the file itself would stay
// with the old file once a save renames a new one over it.
bool SettingsEngine::Open(std::string_view path, SettingsMode mode) {
    Close();
    path_ = std::string(path);
    mode_ = mode;
    if (mode == SettingsMode::File) {
        lockError_ = disk_->Lock(path_ + ".lock", lockHandle_);
        held_ = lockError_ == 0;
    }
    std::string bytes;
    int error = disk_->ReadWhole(path_, bytes);
    // Only the lock holder creates a missing file, and empty; any other instance treats a missing
    // file as empty text.
    if (held_ && error == ENOENT) {
        error = ReplaceWholeFile(*disk_, path_, {});
    } else if (error == ENOENT) {
        error = 0;
    }
    // A file this engine cannot read (or create) it must not replace either.
    if (held_ && error != 0) {
        disk_->Unlock(lockHandle_);
        lockHandle_ = -1;
        held_ = false;
        // The read error becomes lockError_, so Refusal later reports it as Failed.
        lockError_ = error;
    }
    if (held_) RemoveLeftTemporaries();
    // copy_ and onDisk_ start equal; onDisk_ is the last known disk content that Commit compares
    // against.
    copy_ = bytes;
    onDisk_ = std::move(bytes);
    // Other modes open without any lock; File mode opens only while the lock is held.
    open_ = held_ || mode != SettingsMode::File;
    return open_;
}

void SettingsEngine::RemoveLeftTemporaries() {
    // A save killed before its rename leaves its temporary file; only the
    // holder of the lock saves, so none of them is still being written.
    // The name is compared as it stands, since it may hold wildcard characters.
    QFileInfo file(FsPath(path_));
    const QString prefix = "." + file.fileName() + ".";
    const QString suffix = QStringLiteral(".tmp");
    QDir folder = file.dir();
    // The length test matches TempNameBeside's eight random characters: for "settings.ini" only
    // names like ".settings.ini.ab12cd34.tmp" are removed.
    for (const QString& name : folder.entryList({"*" + suffix}, QDir::Files | QDir::Hidden))
        if (name.startsWith(prefix) && name.size() == prefix.size() + 8 + suffix.size())
            disk_->Remove(TextFromFsPath(folder.filePath(name)));
}

void SettingsEngine::Close() {
    if (held_) disk_->Unlock(lockHandle_);
    lockHandle_ = -1;
    held_ = false;
    open_ = false;
    lockError_ = 0;
    copy_.clear();
    onDisk_.clear();
    unsaved_.clear();
    sideFilesInMemory_.clear();
    lastSave_ = {};
}

// Every byte change passes through here; changed_ tells Enqueue that the edit must be kept for
// replay.
void SettingsEngine::Apply(size_t offset, size_t oldLength, std::string_view bytes) {
    copy_.replace(offset, oldLength, bytes);
    changed_ = true;
}

SettingsPlace SettingsEngine::Find(std::string_view section, std::string_view key, bool wantKey) {
    // Not while edits are carried out again on a re-read file: no handler
    // may see that half-done copy.
    if (!replaying_) ProcessPendingEvents();
    SettingsPlace place = FindSectionIn(copy_, section);
    if (wantKey) FindKeyInSection(copy_, key, place);
    return place;
}

// An existing key with an empty value gives "", not the default.
std::string SettingsEngine::GetValue(std::string_view section, std::string_view key,
                                     std::string_view defaultValue) {
    SettingsPlace place = Find(section, key);
    if (!place.hasKey()) return std::string(defaultValue);
    return copy_.substr(place.valueStart, place.valueEnd - place.valueStart);
}

// Tells a missing key (nullopt) apart from an empty value.
std::optional<std::string> SettingsEngine::FindValue(std::string_view section,
                                                     std::string_view key) {
    SettingsPlace place = Find(section, key);
    if (!place.hasKey()) return std::nullopt;
    return copy_.substr(place.valueStart, place.valueEnd - place.valueStart);
}

int SettingsEngine::SetValue(std::string_view section, std::string_view key,
                             std::string_view value) {
    return Enqueue({EditKind::Set, std::string(section), std::string(key), std::string(value)});
}

int SettingsEngine::DeleteSection(std::string_view section) {
    return Enqueue({EditKind::DeleteSection, std::string(section), {}, {}});
}

int SettingsEngine::DeleteKey(std::string_view section, std::string_view key) {
    return Enqueue({EditKind::DeleteKey, std::string(section), std::string(key), {}});
}

int SettingsEngine::RenameSection(std::string_view section, std::string_view newName) {
    return Enqueue({EditKind::RenameSection, std::string(section), std::string(newName), {}});
}

int SettingsEngine::RenameKey(std::string_view section, std::string_view key,
                              std::string_view newKey) {
    return Enqueue(
        {EditKind::RenameKey, std::string(section), std::string(key), std::string(newKey)});
}

int SettingsEngine::SetWholeText(std::string_view bytes) {
    return Enqueue({EditKind::WholeText, std::string(bytes), {}, {}});
}

// The first edit's result is returned. Calls made while an edit runs only queue theirs and get
// kEditQueued; the outer call runs them in order.
int SettingsEngine::Enqueue(Edit edit) {
    queue_.push_back(std::move(edit));
    if (busy_) return kEditQueued;
    int first = kEditDone;
    bool isFirst = true;
    while (!queue_.empty()) {
        Edit next = queue_.front();
        busy_ = true;
        changed_ = false;
        int result = CarryOut(next);
        queue_.pop_front();
        busy_ = false;
        // Only edits that changed bytes are carried out again on a re-read file.
        if (changed_) unsaved_.push_back(std::move(next));
        if (isFirst) first = result;
        isFirst = false;
    }
    // Saves at once outside a batch. A failed save turns kEditDone into kEditFailed, and the edits
    // stay in unsaved_, so the next Commit writes them again.
    if (batchDepth_ == 0 && held_ && !unsaved_.empty() && !Commit().saved() && first == kEditDone)
        first = kEditFailed;
    return first;
}

// Each kind looks up its place in the current copy_, so the same edit also works on a re-read
// file. A lookup that fails changes nothing and is not kept.
int SettingsEngine::CarryOut(const Edit& edit) {
    switch (edit.kind) {
    case EditKind::Set:
        return CarryOutSet(edit.a, edit.b, edit.c);
    case EditKind::DeleteSection:
        return CarryOutDeleteSection(edit.a);
    case EditKind::DeleteKey: {
        SettingsPlace place = Find(edit.a, edit.b);
        if (!place.hasKey()) return kEditFailed;
        Apply(place.keyBreak, place.valueEnd - place.keyBreak, {});
        return kEditDone;
    }
    case EditKind::RenameSection: {
        SettingsPlace place = Find(edit.a, {}, false);
        if (!place.hasSection()) return kEditFailed;
        // Overwrites the name's own length of bytes right after the header's opening bracket with
        // the new name.
        Apply(place.headerStart + 1, edit.a.size(), edit.b);
        return kEditDone;
    }
    case EditKind::RenameKey: {
        SettingsPlace place = Find(edit.a, edit.b);
        if (!place.hasKey()) return kEditFailed;
        Apply(place.keyStart, edit.b.size(), edit.c);
        return kEditDone;
    }
    // When replayed on a file changed elsewhere, this replaces that content as well.
    case EditKind::WholeText:
        Apply(0, copy_.size(), edit.a);
        return kEditDone;
    }
    return kEditFailed;
}

// Each pass adds what is missing and looks again. For an empty copy_ and Set("a","k","1"): "[a]",
// then "[a]<eol>k=", then "[a]<eol>k=1", where <eol> is the file's line end.
int SettingsEngine::CarryOutSet(const std::string& section, const std::string& key,
                                const std::string& value) {
    int appends = 0;
    bool keyInserted = false;
    for (;;) {
        SettingsPlace place = Find(section, key);
        if (!place.hasSection()) {
            // A new section goes at the end, on a line of its own, in the
            // file's own line end; a file that ends with a line end keeps one.
            const std::string eol(LineEndOf(copy_));
            if (copy_.empty())
                Apply(0, 0, Header(section));
            else if (EndsWithLineBreak(copy_))
                Apply(copy_.size(), 0, Header(section) + eol);
            else
                Apply(copy_.size(), 0, eol + Header(section));
            // The header was appended but still cannot be found, so appending again would not end.
            if (++appends > kMaxHeaderAppends) {
                ShowSettingsNotice(SettingsNotice::SectionNotCreated,
                                   T("配置模块出现意外，可能导致无法正常保存！详情请咨询岚舟。"));
                ShowSettingsNotice(SettingsNotice::FileImage, copy_);
                return kEditFailed;
            }
            continue;
        }
        if (!place.hasKey()) {
            // A key the finding rules cannot see even right after inserting it
            // (a name holding a line break and a header) would be inserted forever.
            if (keyInserted) return kEditFailed;
            keyInserted = true;
            // After the header line's text, so a note behind its "]" stays on it.
            Apply(place.headerEnd, 0, std::string(LineEndOf(copy_)) + key + "=");
            continue;
        }
        size_t oldLength = place.valueEnd - place.valueStart;
        // An unchanged value leaves the file alone.
        if (copy_.compare(place.valueStart, oldLength, value) != 0)
            Apply(place.valueStart, oldLength, value);
        return kEditDone;
    }
}

// For "[a]\nx=1\n[b]\ny=2\n[c]", deleting b removes from the break before "[b]" to the break
// before "[c]", leaving "[a]\nx=1\n[c]" with one break between the lines around it.
int SettingsEngine::CarryOutDeleteSection(const std::string& section) {
    SettingsPlace place = Find(section, {}, false);
    if (!place.hasSection()) return kEditFailed;
    size_t next = NextHeaderLine(copy_, place.headerStart);
    size_t from, to; // to exclusive
    if (place.headerStart == 0) {
        // The next header moves to the start of the file.
        from = 0;
        to = next == SettingsPlace::npos ? copy_.size() : next;
    } else {
        from = BreakBefore(copy_, place.headerStart);
        to = next == SettingsPlace::npos ? copy_.size() : BreakBefore(copy_, next);
    }
    Apply(from, to - from, {});
    return kEditDone;
}

// EBADF stands for a File-mode engine with no recorded lock error, as after Close.
SettingsSaveResult SettingsEngine::Refusal() const {
    if (mode_ != SettingsMode::File) return {SettingsSaveState::MemoryOnly, 0};
    if (lockError_ == EWOULDBLOCK) return {SettingsSaveState::NotHeld, 0};
    return {SettingsSaveState::Failed, lockError_ != 0 ? lockError_ : EBADF};
}

// Keeps the first failure within a batch, so Finish reports it even when the later Commit
// succeeds.
void SettingsEngine::NoteFailure(int error) {
    lastSave_ = {SettingsSaveState::Failed, error};
    if (batchDepth_ > 0 && batchError_ == 0) batchError_ = error;
}

SettingsSaveResult SettingsEngine::Commit() {
    // The stored result is also what a finished SettingsBatch hands back.
    if (!held_) return lastSave_ = Refusal();
    if (unsaved_.empty()) return lastSave_ = {};
    std::string disk;
    int error = disk_->ReadWhole(path_, disk);
    if (error == 0 && disk != onDisk_) {
        // Another program changed the file since this one read or wrote it:
        // its version is the base, and this run's edits are made on it again.
        copy_ = disk;
        replaying_ = true;
        // Replay results are ignored: a key deleted elsewhere just makes its DeleteKey fail, while
        // Set recreates what it needs.
        for (const Edit& edit : unsaved_)
            CarryOut(edit);
        replaying_ = false;
        onDisk_ = std::move(disk);
    } else if (error != 0 && error != ENOENT) {
        // Unreadable now: replacing it could lose what another program wrote.
        return lastSave_ = {SettingsSaveState::Failed, error};
    }
    error = ReplaceWholeFile(*disk_, path_, copy_);
    if (error != 0) return lastSave_ = {SettingsSaveState::Failed, error};
    onDisk_ = copy_;
    unsaved_.clear();
    return lastSave_ = {};
}

SettingsSaveResult SettingsEngine::Save() {
    // Called from an event handler during an edit; the outer Enqueue commits afterwards.
    if (busy_) return {SettingsSaveState::Pending, 0};
    return Commit();
}

// Only the outermost batch clears batchError_, so failures in nested batches stay recorded.
SettingsBatch::SettingsBatch(SettingsEngine& engine) : engine_(engine) {
    if (engine_.batchDepth_++ == 0) engine_.batchError_ = 0;
}

SettingsBatch::~SettingsBatch() {
    Finish();
}

SettingsSaveResult SettingsBatch::Finish() {
    if (finished_) return engine_.lastSave_;
    finished_ = true;
    // Inner batches, or a finish during a running edit, leave the save to the outer level.
    if (--engine_.batchDepth_ > 0 || engine_.busy_) return {SettingsSaveState::Pending, 0};
    SettingsSaveResult result = engine_.Commit();
    if (result.saved() && engine_.batchError_ != 0)
        result = {SettingsSaveState::Failed, engine_.batchError_};
    engine_.batchError_ = 0;
    return engine_.lastSave_ = result;
}

// Writes the current copy with unsaved edits, whether or not the lock is held.
bool SettingsEngine::SaveCopyAs(std::string_view path) const {
    return WriteFileAtomic(path, copy_, ReplaceMode::Replace) == AtomicWriteResult::Written;
}

std::vector<std::string> SettingsEngine::SectionNames() const {
    return SectionNamesIn(copy_);
}

std::vector<std::string> SettingsEngine::KeyNames(std::string_view section) {
    SettingsPlace place = Find(section, {}, false);
    if (!place.hasSection()) return {};
    return KeyNamesIn(copy_, place.headerStart);
}

std::vector<std::string> SettingsEngine::SectionsWithKey(std::string_view key) {
    std::vector<std::string> found;
    for (const std::string& section : SectionNames()) {
        // SectionNames can list a name twice; the check keeps each name once.
        if (std::find(found.begin(), found.end(), section) != found.end()) continue;
        if (Find(section, key).hasKey()) found.push_back(section);
    }
    return found;
}

std::vector<std::string> SettingsEngine::KeysWithValue(std::string_view section,
                                                       std::string_view value) {
    std::vector<std::string> found;
    for (const std::string& key : KeyNames(section)) {
        SettingsPlace place = Find(section, key);
        if (place.hasKey() &&
            copy_.compare(place.valueStart, place.valueEnd - place.valueStart, value) == 0)
            found.push_back(key);
    }
    return found;
}

std::string SettingsEngine::SideFilePath(std::string_view section, std::string_view key) const {
    std::string folder = JoinPath(PathFolder(path_, PathForm::File), T("inibin"));
    // Section "ui" and key "size" give "ui-size.ibn" before SafeFileName.
    std::string name = std::string(section) + "-" + std::string(key) + ".ibn";
    return JoinPath(folder, SafeFileName(name));
}

// Written at once, not held back by batches; unchanged bytes skip the write, and a failure is
// recorded through NoteFailure.
bool SettingsEngine::WriteSideFile(std::string_view section, std::string_view key,
                                   std::string_view bytes) {
    std::string path = SideFilePath(section, key);
    if (!held_) {
        // Writing it would overwrite what the instance holding the settings keeps.
        sideFilesInMemory_[path] = std::string(bytes);
        return true;
    }
    std::string existing;
    if (disk_->ReadWhole(path, existing) == 0 && existing == bytes) return true;
    int error = disk_->MakeFolder(PathFolder(path, PathForm::File));
    if (error == 0) error = ReplaceWholeFile(*disk_, path, bytes);
    if (error != 0) {
        NoteFailure(error);
        return false;
    }
    return true;
}

std::string SettingsEngine::ReadSideFile(std::string_view section, std::string_view key,
                                         std::string_view defaultBytes) const {
    std::string path = SideFilePath(section, key);
    std::string bytes;
    auto kept = sideFilesInMemory_.find(path);
    if (kept != sideFilesInMemory_.end())
        bytes = kept->second;
    else if (disk_->ReadWhole(path, bytes) != 0)
        bytes.clear();
    // An empty file counts as missing and gives the default.
    return bytes.empty() ? std::string(defaultBytes) : bytes;
}

bool SettingsEngine::SideFileExists(std::string_view section, std::string_view key) const {
    std::string path = SideFilePath(section, key);
    std::string bytes;
    // An existing empty file counts here, although ReadSideFile gives the default for it.
    return sideFilesInMemory_.count(path) > 0 || disk_->ReadWhole(path, bytes) == 0;
}

} // namespace tuji
