#pragma once

// The settings file engine. The whole file is kept in memory; every edit
// changes the bytes of the memory copy at one offset and leaves every other
// byte as it was, foreign sections, comments, line ends and bytes that are no
// GBK included (see SettingsLayout.h for the lines).
//
// Saving. The memory copy reaches the disk whole: written to a temporary file
// in the settings file's folder, flushed, and renamed over the settings file,
// so at every moment the file on disk is either the whole old file or the
// whole new one; a crash, a kill or a full disk never tears it. An edit is
// saved when the outermost edit call returns, or, inside a SettingsBatch,
// once when the batch ends. Before each save the file on disk is read again:
// when another program changed it since this one last read or wrote it, the
// engine takes the new file and carries out its unsaved edits on it again, so
// both changes survive. A save that fails leaves the old file, keeps the
// edits in memory (they are tried again at the next save) and says why
// (LastSave()).
//
// One writer. In mode File the engine takes a lock beside the settings file
// (path + ".lock", which only ever holds the lock). An engine that did not
// get it writes nothing at all, neither the settings file nor side files:
// its edits live in memory only, and every save reports NotHeld.
//
// Edits are queued: every search pass processes pending window events, so an
// event handler may ask for an edit while another runs; such an edit waits its
// turn and is carried out before the outermost call returns.
// User-interface thread only.

#include "settings/SettingsDisk.h"
#include "settings/SettingsLayout.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tuji {

enum class SettingsMode {
    File = 0,     // the file on disk, held against other writers
    Memory = 1,   // read the file, take no lock and never write anything
    Registry = 2, // kept for the settings API; handled like Memory on every platform
};

// Results of SetValue and the other edits.
inline constexpr int kEditDone = 0;
inline constexpr int kEditFailed = -1;
inline constexpr int kEditQueued = 3;

enum class SettingsSaveState {
    Saved,      // the disk holds every edit (or there was none)
    NotHeld,    // another instance holds the settings; nothing was written
    MemoryOnly, // opened in mode Memory or Registry: nothing is ever written
    Failed,     // the disk refused (error); the old file stands, the edits wait in memory
    Pending,    // asked for inside an edit in progress: the outer call saves
};

struct SettingsSaveResult {
    SettingsSaveState state = SettingsSaveState::Saved;
    int error = 0; // errno value, for Failed
    bool saved() const { return state == SettingsSaveState::Saved; }
};

// What to tell the user about a save that did not reach the disk; empty for
// Saved, MemoryOnly and Pending. Program text.
std::string SettingsSaveMessage(const SettingsSaveResult& result);

class SettingsEngine {
public:
    SettingsEngine() = default;
    ~SettingsEngine() { Close(); }
    SettingsEngine(const SettingsEngine&) = delete;
    SettingsEngine& operator=(const SettingsEngine&) = delete;

    // The file layer to use from the next Open on; nullptr = the real disk.
    // The layer must outlive the engine's use of it.
    void UseDisk(SettingsDisk* disk) { disk_ = disk ? disk : &RealSettingsDisk(); }

    // Loads the file (a missing file reads as empty). Mode File: takes the
    // lock and creates a missing file; false when the lock is held elsewhere
    // or the file cannot be made, and reads and edits then work on the memory
    // copy only. Modes Memory and Registry: true; nothing is locked or written.
    bool Open(std::string_view path, SettingsMode mode = SettingsMode::File);
    void Close();
    // True while the edits have a home: the held file, or memory by choice.
    bool IsOpen() const { return open_; }
    bool HoldsFile() const { return held_; }
    const std::string& Path() const { return path_; }
    SettingsMode Mode() const { return mode_; }

    std::string GetValue(std::string_view section, std::string_view key,
                         std::string_view defaultValue = {});
    // The value, or nothing when the section or key is missing.
    std::optional<std::string> FindValue(std::string_view section, std::string_view key);
    // kEditFailed also when the edit is in memory but could not be saved.
    int SetValue(std::string_view section, std::string_view key, std::string_view value);

    // The edits the program itself never asks for.
    int DeleteSection(std::string_view section);
    int DeleteKey(std::string_view section, std::string_view key);
    int RenameSection(std::string_view section, std::string_view newName);
    int RenameKey(std::string_view section, std::string_view key, std::string_view newKey);
    int SetWholeText(std::string_view bytes);
    const std::string& WholeText() const { return copy_; }
    bool SaveCopyAs(std::string_view path) const;
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section);
    std::vector<std::string> SectionsWithKey(std::string_view key);
    std::vector<std::string> KeysWithValue(std::string_view section, std::string_view value);

    // Values kept as bytes live in side files: the settings file's folder +
    // "/inibin/" + section + "-" + key + ".ibn", holding the bytes only,
    // replaced whole like the settings file. An engine that writes nothing
    // keeps them in memory, where its own reads find them.
    std::string SideFilePath(std::string_view section, std::string_view key) const;
    bool WriteSideFile(std::string_view section, std::string_view key, std::string_view bytes);
    std::string ReadSideFile(std::string_view section, std::string_view key,
                             std::string_view defaultBytes = {}) const;
    bool SideFileExists(std::string_view section, std::string_view key) const;

    // Saves the unsaved edits now and tells how it went.
    SettingsSaveResult Save();
    // The outcome of the last save (or side-file write) attempted.
    const SettingsSaveResult& LastSave() const { return lastSave_; }
    bool HasUnsavedEdits() const { return !unsaved_.empty(); }

private:
    friend class SettingsBatch;
    enum class EditKind { Set, DeleteSection, DeleteKey, RenameSection, RenameKey, WholeText };
    struct Edit {
        EditKind kind;
        std::string a, b, c;
    };

    int Enqueue(Edit edit);
    int CarryOut(const Edit& edit);
    int CarryOutSet(const std::string& section, const std::string& key, const std::string& value);
    int CarryOutDeleteSection(const std::string& section);
    SettingsPlace Find(std::string_view section, std::string_view key, bool wantKey = true);
    // Replaces bytes of the memory copy at one 0-based offset.
    void Apply(size_t offset, size_t oldLength, std::string_view bytes);
    SettingsSaveResult Commit();
    void RemoveLeftTemporaries();
    SettingsSaveResult Refusal() const;
    void NoteFailure(int error);

    SettingsDisk* disk_ = &RealSettingsDisk();
    std::string copy_;
    std::string onDisk_; // what the file held when this engine last read or wrote it
    std::vector<Edit> unsaved_;
    std::map<std::string, std::string> sideFilesInMemory_;
    bool open_ = false;
    bool held_ = false;
    int lockHandle_ = -1;
    int lockError_ = 0;
    bool busy_ = false;
    bool replaying_ = false;
    bool changed_ = false;
    int batchDepth_ = 0;
    int batchError_ = 0;
    SettingsSaveResult lastSave_;
    std::deque<Edit> queue_;
    std::string path_;
    SettingsMode mode_ = SettingsMode::File;
};

// Gathers the edits made while it lives into one save, at Finish() or at its
// end. Batches nest; the outermost one saves.
//
//   SettingsBatch batch(store.Engine());
//   ...writes...
//   if (!batch.Finish().saved()) ...tell the user...
class SettingsBatch {
public:
    explicit SettingsBatch(SettingsEngine& engine);
    ~SettingsBatch();
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;

    // Saves (for the outermost batch) and reports; Pending for an inner one.
    SettingsSaveResult Finish();

private:
    SettingsEngine& engine_;
    bool finished_ = false;
};

} // namespace tuji
