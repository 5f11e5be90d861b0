// The words after the command, and the item lines the commands print.

#include "cli/Arguments.h"

#include "cli/ItemPrinter.h"
#include "text/Encoding.h"

#include <gtest/gtest.h>

namespace tuji {
namespace {

const std::vector<OptionSpec> kSpecs = {
    {"--output", true, "-o"}, {"--quiet", false, "-q"}, {"--max", true}};

TEST(Arguments, OptionsWordsAndTheirComplaints) {
    struct Case {
        std::vector<std::string> args;
        std::string complaint; // empty: parsed
        std::vector<std::string> words;
        std::string output;
    };
    const std::vector<Case> cases = {
        {{"-o", "a", "x", "--quiet", "y"}, "", {"x", "y"}, "a"},
        {{"--output=b=c", "-"}, "", {"-"}, "b=c"}, // "-" is standard input
        {{"--output", "-dir"}, "", {}, "-dir"},    // a value may start with "-"
        {{"--", "--quiet", "-o"}, "", {"--quiet", "-o"}, ""},
        {{"-o", "a", "-o", "b"}, "", {}, "b"}, // the last one counts
        {{"--outptu", "a"}, "未知选项：--outptu", {}, ""},
        {{"-x"}, "未知选项：-x", {}, ""},
        {{"--max"}, "选项 --max 缺少值", {}, ""},
        {{"--quiet=1"}, "选项 --quiet 不带值", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        Arguments args;
        EXPECT_EQ(args.Parse(c.args, kSpecs), c.complaint);
        if (!c.complaint.empty()) continue;
        EXPECT_EQ(args.Words(), c.words);
        EXPECT_EQ(args.Value("--output").value_or(""), c.output);
    }
}

TEST(ItemLine, OneLineOfThreeFieldsInUtf8) {
    EXPECT_EQ(ItemLine({ItemState::Saved, "http://h/a.jpg", T("/srv/图片/a.jpg")}),
              "saved\thttp://h/a.jpg\t/srv/图片/a.jpg");
    // A reason or a list line holding tabs and line breaks stays one line.
    EXPECT_EQ(ItemLine({ItemState::Failed, "a\tb", T("下载失败\r\n第二行")}),
              "failed\ta b\t下载失败  第二行");
    EXPECT_EQ(ItemLine({ItemState::Modified, "x", ""}), "modified\tx\t");
}

} // namespace
} // namespace tuji
