// The regular-expression layer: a user's or the program's pattern over any
// subject, through both pattern objects, with every option, the dialect
// translation and the pattern makers.
//
// Input: flags, pattern \0 subject \0 replacement. Flag bits: 0 ignore case,
// 1 multi-line, 2 global, 3 subject read as program text, 4 the folder
// listings' RegexFilter instead of RegexObject, 5 the pattern is a wildcard.

#include "FuzzInput.h"
#include "regex/EngineText.h"
#include "regex/JsDialect.h"
#include "regex/PatternText.h"
#include "regex/RegexFilter.h"
#include "regex/RegexObject.h"

#include <algorithm>
#include <string>

using namespace tuji;
using namespace tuji::fuzz;

namespace {

void Object(const FuzzInput& in, const std::string& pattern) {
    RegexObject regex;
    regex.SetSubjectBytes(in.Flag(3) ? SubjectBytes::ProgramText : SubjectBytes::Detect);
    regex.SetPattern(pattern, in.Flag(0), in.Flag(1), in.Flag(2));
    const std::string_view subject = in.Field(1);
    const int n = regex.Execute(subject);
    TUJI_FUZZ_CHECK(n >= 0 && n == regex.MatchCount());
    TUJI_FUZZ_CHECK(in.Flag(2) || n <= 1);
    for (int m = 1; m <= n; ++m) {
        // A match comes back as the very bytes it covered.
        const int at = regex.SubMatchPosition(m, 0);
        const std::string text = regex.MatchText(m);
        TUJI_FUZZ_CHECK(at >= 1 && subject.compare(size_t(at) - 1, text.size(), text) == 0);
        for (int g = 1; g <= regex.SubMatchCount(); ++g) {
            const int gAt = regex.SubMatchPosition(m, g);
            const std::string gText = regex.SubMatchText(m, g);
            TUJI_FUZZ_CHECK(gAt == -1 ? gText.empty()
                                      : subject.compare(size_t(gAt) - 1, gText.size(), gText) == 0);
        }
    }
    regex.Replace(subject, in.Field(2));
}

void Filter(const FuzzInput& in, const std::string& pattern) {
    RegexFilter filter;
    if (!filter.Create(pattern, in.Flag(0), in.Flag(1), in.Flag(2))) return;
    const int n = filter.Execute(in.Field(1));
    for (int m = 1; m <= n; ++m) {
        filter.MatchText(m);
        for (int g = 1; g <= filter.SubMatchCount(); ++g)
            filter.SubMatchText(m, g);
    }
    filter.Replace(in.Field(1), in.Field(2));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzInput in = SplitInput(data, size, 3);
    const std::string_view raw = in.Field(0);
    const std::string pattern = in.Flag(5) ? WildcardToPattern(raw) : std::string(raw);

    TranslateJsPattern(raw);
    EscapePatternKeepAlternation(raw);
    if (in.Flag(4))
        Filter(in, pattern);
    else
        Object(in, pattern);

    // An escaped text finds itself. The pattern makers work on program text,
    // so this holds where the subject is read as GB18030 (damaged bytes and
    // all) and the engine reads the pattern so too, and for ASCII; a UTF-8
    // article's text is not theirs to escape ("猫\\" walked as GB18030 hides
    // its backslash in the character AB 5C).
    const std::string_view subject = in.Field(1);
    const SubjectBytes how = in.Flag(3) ? SubjectBytes::ProgramText : SubjectBytes::Detect;
    const std::string escaped = EscapePattern(subject);
    const bool ascii = std::all_of(subject.begin(), subject.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const bool readingsAgree =
        ascii || (EngineText::ReadSubject(subject, how).GetReading() == Reading::Gb18030 &&
                  !IsUtf8OnlyPattern(escaped));
    if (readingsAgree && !subject.empty() && subject.size() <= 256 &&
        subject.find('\0') == std::string_view::npos) {
        RegexObject self;
        self.SetSubjectBytes(how);
        self.SetPattern(escaped, false, true, false);
        TUJI_FUZZ_CHECK(self.Execute(subject) == 1 && self.MatchText(1) == subject);
    }
    return 0;
}
