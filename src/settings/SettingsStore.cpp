/*
 * Turns typed values into the text forms kept in the settings file and hands them to the engine by
 * section and key. SettingsSectionView does the work for one fixed section, and SettingsStore
 * forwards each typed call to a view of its current section, built at the time of the call. Texts
 * swap each CR LF for a mark, truth values use two fixed words, and dates use one fixed format.
 * Every read gives the engine an already encoded default, so a missing key decodes back to the
 * caller's own default.
 */
#include "settings/SettingsStore.h"

#include "app/Paths.h"
#include "text/Encoding.h"
#include "text/TextOps.h"

namespace tuji {

namespace {

// Each of these strings is built on first use and then kept for the life of the process.
const std::string& LineBreakMark() {
    static const std::string mark = T("┊*┊");
    return mark;
}
const std::string& TrueWord() {
    static const std::string word = T("真");
    return word;
}
const std::string& FalseWord() {
    static const std::string word = T("假");
    return word;
}

const QString kDateForm = QStringLiteral("yyyy-MM-dd hh:mm:ss");

} // namespace

// Only CR LF pairs are replaced; a lone LF or a lone CR stays in the value as it is.
std::string EncodeSettingsText(std::string_view text) {
    return ReplaceText(text, kCrLf, LineBreakMark());
}

std::string DecodeSettingsText(std::string_view value) {
    return ReplaceText(value, LineBreakMark(), kCrLf);
}

std::string EncodeSettingsBool(bool value) {
    return value ? TrueWord() : FalseWord();
}

std::string SettingsStore::SelectSection(std::string_view section) {
    section_ = std::string(section);
    // The base name stops at the last "." of the file name, after the last "\"
    // (or "/") of the path.
    std::string base = PathBaseName(SettingsPath(), PathForm::File);
    return T("岚舟软件\\") + base + "\\" + section_ + "\\";
}

bool SettingsSectionView::WriteText(std::string_view key, std::string_view text) {
    std::string value = EncodeSettingsText(text);
    std::optional<std::string> stored = engine_.FindValue(section_, key);
    // The comparison is made as QString, after decoding. When the stored bytes differ but show the
    // same as `text`, nothing is queued and the call still reports true, so no save happens.
    if (stored && *stored != value && ToQString(DecodeSettingsText(*stored)) == ToQString(text))
        return true;
    return engine_.SetValue(section_, key, value) == kEditDone;
}

std::string SettingsSectionView::ReadText(std::string_view key, std::string_view defaultText) {
    // The default is encoded first so that the decode that follows gives back a default whose CR
    // LF pairs are unchanged.
    return DecodeSettingsText(engine_.GetValue(section_, key, EncodeSettingsText(defaultText)));
}

bool SettingsSectionView::WriteNumber(std::string_view key, long long number) {
    return engine_.SetValue(section_, key, NumberText(number)) == kEditDone;
}

long long SettingsSectionView::ReadNumber(std::string_view key, long long defaultNumber) {
    // The default goes in as decimal text and comes back through TextNumber, the same way a stored
    // value does.
    return TextNumber(engine_.GetValue(section_, key, NumberText(defaultNumber)));
}

bool SettingsSectionView::WriteBool(std::string_view key, bool value) {
    return engine_.SetValue(section_, key, EncodeSettingsBool(value)) == kEditDone;
}

bool SettingsSectionView::ReadBool(std::string_view key, bool defaultValue) {
    // Only the exact true word gives true; any other stored text gives false.
    return engine_.GetValue(section_, key, EncodeSettingsBool(defaultValue)) == TrueWord();
}

bool SettingsSectionView::ReadBoolUnlessFalse(std::string_view key, bool defaultValue) {
    // This leans the other way: any stored text other than the false word gives true.
    return engine_.GetValue(section_, key, EncodeSettingsBool(defaultValue)) != FalseWord();
}

bool SettingsSectionView::WriteDate(std::string_view key, const QDateTime& when) {
    return WriteText(key, FromQString(when.toString(kDateForm)));
}

QDateTime SettingsSectionView::ReadDate(std::string_view key, const QDateTime& defaultWhen) {
    // The default also passes through the date format. A missing key gives back the default cut to
    // whole seconds. An invalid default formats as an empty string, which fails to parse, so
    // defaultWhen itself is returned.
    std::string text = ReadText(key, FromQString(defaultWhen.toString(kDateForm)));
    QDateTime when = QDateTime::fromString(ToQString(text), kDateForm);
    return when.isValid() ? when : defaultWhen;
}

bool SettingsSectionView::WriteSideFile(std::string_view key, std::string_view bytes) {
    return engine_.WriteSideFile(section_, key, bytes);
}

std::string SettingsSectionView::ReadSideFile(std::string_view key, std::string_view defaultBytes) {
    return engine_.ReadSideFile(section_, key, defaultBytes);
}

bool SettingsSectionView::SideFileExists(std::string_view key) {
    return engine_.SideFileExists(section_, key);
}

bool SettingsSectionView::HasKey(std::string_view key) {
    return engine_.FindValue(section_, key).has_value();
}

void SettingsSectionView::DeleteKey(std::string_view key) {
    // The result of the edit is dropped.
    engine_.DeleteKey(section_, key);
}

// The current section is read at the call, before any event can change it.
bool SettingsStore::WriteText(std::string_view key, std::string_view text) {
    return In(section_).WriteText(key, text);
}
std::string SettingsStore::ReadText(std::string_view key, std::string_view defaultText) {
    return In(section_).ReadText(key, defaultText);
}
bool SettingsStore::WriteNumber(std::string_view key, long long number) {
    return In(section_).WriteNumber(key, number);
}
long long SettingsStore::ReadNumber(std::string_view key, long long defaultNumber) {
    return In(section_).ReadNumber(key, defaultNumber);
}
bool SettingsStore::WriteBool(std::string_view key, bool value) {
    return In(section_).WriteBool(key, value);
}
bool SettingsStore::ReadBool(std::string_view key, bool defaultValue) {
    return In(section_).ReadBool(key, defaultValue);
}
bool SettingsStore::ReadBoolUnlessFalse(std::string_view key, bool defaultValue) {
    return In(section_).ReadBoolUnlessFalse(key, defaultValue);
}
bool SettingsStore::WriteDate(std::string_view key, const QDateTime& when) {
    return In(section_).WriteDate(key, when);
}
QDateTime SettingsStore::ReadDate(std::string_view key, const QDateTime& defaultWhen) {
    return In(section_).ReadDate(key, defaultWhen);
}
bool SettingsStore::WriteSideFile(std::string_view key, std::string_view bytes) {
    return In(section_).WriteSideFile(key, bytes);
}
std::string SettingsStore::ReadSideFile(std::string_view key, std::string_view defaultBytes) {
    return In(section_).ReadSideFile(key, defaultBytes);
}

} // namespace tuji
