// The settings engine on a hand-edited (or damaged) file, in memory mode:
// every lookup and edit the program or the settings API can ask for.
//
// Input: flags, file bytes \0 then edits, each "op+first argument" \0 second
// \0 third. op (the first byte, modulo 9): get, set, delete section, delete
// key, rename section, rename key, key names, sections with key, keys with
// value.

#include "FuzzInput.h"
#include "FuzzQt.h"
#include "settings/SettingsEngine.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

using namespace tuji;
using namespace tuji::fuzz;

namespace {

// Names a file can always hold and find again: ASCII letters and digits.
bool Plain(std::string_view name) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

bool OneLine(std::string_view value) {
    return value.find_first_of("\r\n") == std::string_view::npos;
}

using Pair = std::pair<std::string, std::string>;

// The values of every plain section and key, as the engine reads them.
std::map<Pair, std::string> PlainValues(SettingsEngine& engine) {
    std::map<Pair, std::string> values;
    for (const std::string& section : engine.SectionNames()) {
        if (!Plain(section)) continue;
        for (const std::string& key : engine.KeyNames(section)) {
            if (Plain(key) && !values.count({section, key}))
                values[{section, key}] = engine.GetValue(section, key, "\x01");
        }
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureQtApplication();
    const FuzzInput in = SplitInput(data, size, 64);

    SettingsEngine engine;
    // No such file: the engine starts empty and never writes to the disk.
    engine.Open("/nonexistent/tuji-fuzz/settings.ini", SettingsMode::Memory);
    engine.SetWholeText(in.Field(0));
    TUJI_FUZZ_CHECK(engine.WholeText() == in.Field(0));
    engine.SectionNames();

    for (size_t i = 1; i < in.fields.size(); i += 3) {
        const std::string_view head = in.Field(i);
        if (head.empty()) continue;
        const int op = static_cast<unsigned char>(head[0]) % 9;
        const std::string_view a = head.substr(1), b = in.Field(i + 1), c = in.Field(i + 2);
        switch (op) {
        case 0: {
            const std::optional<std::string> found = engine.FindValue(a, b);
            TUJI_FUZZ_CHECK(engine.GetValue(a, b, c) == (found ? *found : std::string(c)));
            break;
        }
        case 1: {
            const bool plain = Plain(a) && Plain(b) && OneLine(c);
            const auto before = plain ? PlainValues(engine) : std::map<Pair, std::string>();
            const int result = engine.SetValue(a, b, c);
            if (!plain) break;
            // A value set under plain names reads back as it was written, and
            // every other plain key keeps its value.
            TUJI_FUZZ_CHECK(result == kEditDone);
            TUJI_FUZZ_CHECK(engine.GetValue(a, b, "\x01") == c);
            for (const auto& [pair, value] : before) {
                if (pair == Pair(a, b)) continue;
                TUJI_FUZZ_CHECK(engine.GetValue(pair.first, pair.second, "\x01") == value);
            }
            break;
        }
        case 2:
            engine.DeleteSection(a);
            break;
        case 3:
            engine.DeleteKey(a, b);
            break;
        case 4:
            engine.RenameSection(a, b);
            break;
        case 5:
            engine.RenameKey(a, b, c);
            break;
        case 6:
            engine.KeyNames(a);
            break;
        case 7:
            engine.SectionsWithKey(a);
            break;
        case 8:
            engine.KeysWithValue(a, b);
            break;
        }
    }
    engine.SectionNames();
    return 0;
}
