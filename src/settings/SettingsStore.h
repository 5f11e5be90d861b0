#pragma once

// The control state store: typed values in sections of the settings file.
//
//   SettingsStore& store = ProgramSettings();     // settings/ProgramSettings.h
//   store.SelectSection(T("下载图片"));
//   store.WriteNumber(T("组合框线程数"), 4);
//   int threads = store.ReadNumber(T("组合框线程数"), 4);
//
// Every typed operation works in the section chosen last, or, through In(),
// in a section named with every call: code that processes window events
// between its writes (the saving of a window's controls) uses In(), since an
// event handler may select another section meanwhile. Texts are kept with
// their CR LF as "┊*┊", numbers as decimal text, truth values as "真"/"假",
// bytes in side files beside the settings file (see SettingsEngine.h).
// Reads give their default when the section or key is missing; writes give
// true only when the value was written (not queued, not failed), and every
// caller may ignore that. A text whose stored bytes already show as the text
// written (bytes of another encoding, such as a lone 0x80, that a widget
// shows as a replacement mark) keeps its stored bytes. Windows are saved and
// restored by settings/ui/WindowControls.h. User-interface thread only.
//
// Reading the settings without ever writing them (the command line): open
// with SettingsMode::Memory. The file is read once; no lock is taken, so it
// works beside a running program, and no byte is written: neither the
// settings file nor side files (writes stay in memory).
//
//   SettingsStore settings;
//   settings.Open(ProgramSettingsPath(), SettingsMode::Memory);
//   std::string folder = settings.In(T("下载图片")).ReadText(T("编辑框保存目录"));
//
// Saving: see SettingsEngine.h (atomic replacement, one writer, edits from
// other programs kept). Engine().Save() or a SettingsBatch tells how it went.

#include "settings/SettingsEngine.h"

#include <QDateTime>
#include <string>
#include <string_view>
#include <utility>

namespace tuji {

// The typed operations in one named section.
class SettingsSectionView {
public:
    SettingsSectionView(SettingsEngine& engine, std::string section)
        : engine_(engine), section_(std::move(section)) {}
    const std::string& Name() const { return section_; }

    bool WriteText(std::string_view key, std::string_view text);
    std::string ReadText(std::string_view key, std::string_view defaultText = {});
    bool WriteNumber(std::string_view key, long long number);
    long long ReadNumber(std::string_view key, long long defaultNumber = 0);
    bool WriteBool(std::string_view key, bool value);
    bool ReadBool(std::string_view key, bool defaultValue = false);
    bool ReadBoolUnlessFalse(std::string_view key, bool defaultValue = true);
    bool WriteDate(std::string_view key, const QDateTime& when);
    QDateTime ReadDate(std::string_view key, const QDateTime& defaultWhen = {});
    bool WriteSideFile(std::string_view key, std::string_view bytes);
    std::string ReadSideFile(std::string_view key, std::string_view defaultBytes = {});
    bool SideFileExists(std::string_view key);
    bool HasKey(std::string_view key);
    void DeleteKey(std::string_view key);

private:
    SettingsEngine& engine_;
    std::string section_;
};

class SettingsStore {
public:
    SettingsStore() = default;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool Open(std::string_view path, SettingsMode mode = SettingsMode::File) {
        return engine_.Open(path, mode);
    }
    void Close() { engine_.Close(); }
    // True while the settings file (or its memory stand-in) takes the edits.
    bool IsOpen() const { return engine_.IsOpen(); }
    const std::string& SettingsPath() const { return engine_.Path(); }

    // Sets the current section; gives the registry prefix
    // "岚舟软件\" + base name of the settings file + "\" + section + "\".
    std::string SelectSection(std::string_view section);
    const std::string& Section() const { return section_; }
    // The typed operations in `section`, whatever section is selected meanwhile.
    SettingsSectionView In(std::string_view section) {
        return SettingsSectionView(engine_, std::string(section));
    }

    bool WriteText(std::string_view key, std::string_view text);
    std::string ReadText(std::string_view key, std::string_view defaultText = {});
    bool WriteNumber(std::string_view key, long long number);
    long long ReadNumber(std::string_view key, long long defaultNumber = 0);
    bool WriteBool(std::string_view key, bool value);
    bool ReadBool(std::string_view key, bool defaultValue = false);
    // True unless the stored value is "假".
    bool ReadBoolUnlessFalse(std::string_view key, bool defaultValue = true);
    // Local date and time as "yyyy-MM-dd hh:mm:ss"; an unreadable value gives the default.
    bool WriteDate(std::string_view key, const QDateTime& when);
    QDateTime ReadDate(std::string_view key, const QDateTime& defaultWhen = {});

    bool WriteSideFile(std::string_view key, std::string_view bytes);
    std::string ReadSideFile(std::string_view key, std::string_view defaultBytes = {});

    // The engine underneath, for raw values and the maintenance operations.
    SettingsEngine& Engine() { return engine_; }

private:
    SettingsEngine engine_;
    std::string section_;
};

// Keeps the store's current section across work that may select another
// (an event handler that restores a page while another page saves).
class KeepSettingsSection {
public:
    explicit KeepSettingsSection(SettingsStore& store) : store_(store), kept_(store.Section()) {}
    ~KeepSettingsSection() { store_.SelectSection(kept_); }
    KeepSettingsSection(const KeepSettingsSection&) = delete;
    KeepSettingsSection& operator=(const KeepSettingsSection&) = delete;

private:
    SettingsStore& store_;
    std::string kept_;
};

// The value forms, shared with whoever reads the file another way.
std::string EncodeSettingsText(std::string_view text);  // CR LF -> "┊*┊"
std::string DecodeSettingsText(std::string_view value); // "┊*┊" -> CR LF
std::string EncodeSettingsBool(bool value);             // "真" / "假"

} // namespace tuji
