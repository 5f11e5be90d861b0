// The re-hosting job over the shared corpus of real web pages. Every image
// address is answered by a local server with a small image of its own, so
// nothing but 127.0.0.1 is ever contacted.

#include "app/Md5.h"
#include "app/Paths.h"
#include "app/Wait.h"
#include "collect/DownloadJob.h"
#include "fs/Files.h"
#include "fs/FolderListing.h"
#include "rehost/FakeRehostView.h"
#include "rehost/ReferenceRewrites.h"
#include "rehost/RehostJob.h"
#include "rehost/RehostPaths.h"
#include "rehost/ScanArticle.h"
#include "support/LocalHttpServer.h"
#include "support/TempFolder.h"
#include "text/Encoding.h"
#include "text/TextOps.h"

#include <QByteArray>
#include <cctype>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace tuji {
namespace {

// Accepts only the form the job writes with an empty new domain and the "files\\img" image folder:
// "/files/img/", nine upper-case hex digits, a dot and one of five extensions. For example
// "/files/img/0A1B2C3D4.jpg" gives the name "0A1B2C3D4.jpg", which has 13 characters, a '.' at
// index 9 and the extension "jpg", so it passes.
bool IsNewAddress(const std::string& reference) {
    // "/files/img/" + nine upper-case hexadecimal digits + "." + extension
    if (!StartsWithText(reference, "/files/img/")) return false;
    // 11 is the length of "/files/img/", so name is what follows the folder.
    std::string name = reference.substr(11);
    // The shortest match is nine digits, the dot and a three-letter extension (13 characters); the
    // check also keeps the name[9] read in range.
    if (name.size() < 13 || name[9] != '.') return false;
    for (int i = 0; i < 9; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[size_t(i)])) ||
            std::islower(static_cast<unsigned char>(name[size_t(i)])))
            return false;
    // The extension must equal one of the listed strings exactly, so "jpeg" or anything with a
    // suffix is rejected.
    std::string ext = name.substr(10);
    return ext == "jpg" || ext == "png" || ext == "gif" || ext == "ico" || ext == "bmp";
}

// One parameterised run: folder is joined to TUJI_SHARED_CORPUS or TUJI_TEST_DATA as shared
// chooses, and oldDomain and excluded go both to the job and to the scanner that checks its
// output.
struct CorpusRun {
    const char* name;
    std::string folder; // under TUJI_SHARED_CORPUS when shared, else TUJI_TEST_DATA
    bool shared;
    std::string oldDomain;
    std::string excluded;
};

// gtest prints the parameter through this overload, so a failure names the run instead of dumping
// the struct's bytes.
void PrintTo(const CorpusRun& run, std::ostream* os) {
    *os << run.name;
}

class RehostCorpus : public ::testing::TestWithParam<CorpusRun> {};

TEST_P(RehostCorpus, EveryReferenceRewrittenOrLeftForAReasonAndTheRestUnchanged) {
    const std::string corpus =
        std::string(GetParam().shared ? TUJI_SHARED_CORPUS : TUJI_TEST_DATA) + GetParam().folder;
    std::vector<std::string> sources;
    // Fixtures in the test data must exist, so their absence fails the test; the shared corpus may
    // be absent, and then the run is skipped.
    if (ListFolderEntries(corpus, "*.htm", sources) == 0) {
        ASSERT_TRUE(GetParam().shared) << "fixtures missing: " << corpus;
        GTEST_SKIP() << "the shared article corpus is not here: " << corpus;
    }

    // Articles are copied so that the job's results folder is created in the temporary folder and
    // the corpus is never written.
    test::TempFolder folder;
    for (const std::string& source : sources)
        ASSERT_TRUE(WriteFileBytes(folder.file(PathFileName(source, PathForm::File)),
                                   ReadFileBytes(source)));

    test::LocalHttpServer server;
    // Each answer is "GIF89a" followed by the hex-encoded original address, so distinct addresses
    // get distinct content and distinct hash names; a request without "u" gets the bare header.
    server.On("/img", [](const test::SeenRequest& request) {
        auto it = request.query.find("u");
        return test::ServedResponse::Bytes("GIF89a" + (it == request.query.end() ? "" : it->second),
                                           "image/gif");
    });
    ASSERT_TRUE(server.Start());

    SetWaitScale(0.01);
    test::FakeRehostView view;
    // Inputs in order: article folder, filter, image folder, old domain, an empty new domain and
    // exclusions; the empty new domain makes new addresses start with "/files/img/", as
    // IsNewAddress expects.
    view.inputs = {folder.path(),        "*.htm", "files\\img",
                   GetParam().oldDomain, "",      GetParam().excluded};
    view.threadCountIndex = 9;
    RehostJob job(view);
    // Every fetch goes to the local server with the address hex-encoded into the query, so spaces
    // or non-ASCII bytes arrive intact and the real host is never contacted.
    job.SetDownloader([&server](const std::string& address) {
        QByteArray hex = QByteArray::fromStdString(address).toHex();
        return DownloadWithRetries(server.Url("/img?u=" + hex.toStdString()));
    });
    job.StartOrStopRehosting(ListingMethod::Walk);
    SetWaitScale(1.0);

    // The results are read right after the call, so the job has finished by then; the single
    // question is its closing prompt.
    ASSERT_EQ(view.questions.size(), 1u);
    std::map<std::string, std::string> rewritten; // reference -> new address
    int failed = 0;
    // A saved row's status is the saved relative path, from which NewImageAddress with an empty
    // new domain rebuilds the address written into the article; any other icon counts as a
    // failure.
    for (const test::FakeRow& row : view.AllRows()) {
        if (row.icon == kIconSaved)
            rewritten[row.reference] = NewImageAddress(row.status, "");
        else
            ++failed;
    }
    EXPECT_EQ(failed, 0);

    const std::string results = ResultsFolder(folder.path());
    std::map<DropReason, int> left;
    ASSERT_EQ(job.Report().Count(ItemState::Failed), 0) << job.Report().FailureListText();
    int found = 0;
    for (const std::string& source : sources) {
        const std::string name = PathFileName(source, PathForm::File);
        const std::string original = ReadFileBytes(source);
        const std::string result = ReadFileBytes(results + name);

        // A fresh scanner with the same exclusions and old domain rescans each original up to its
        // first zero byte, reproducing what the job queued and dropped.
        ArticleScanner scanner(GetParam().excluded);
        ArticleQueue queue = scanner.ScanArticle(TextBeforeZero(original), GetParam().oldDomain);
        std::map<std::string, DropReason> dropped;
        // The dropped references are kept per article for the check below, and tallied per reason
        // for the summary line.
        for (const DroppedReference& d : queue.dropped) {
            dropped[d.reference] = d.reason;
            ++left[d.reason];
        }
        // Every queued reference was downloaded and rewritten.
        ReferenceRewrites expected;
        // Every queued reference must have a saved row; the expected rewrite set pairs it with
        // that row's new address.
        for (const QueueEntry& entry : queue.entries) {
            auto it = rewritten.find(entry.reference);
            ASSERT_NE(it, rewritten.end()) << name << ": " << entry.reference;
            expected.Add(entry.reference, it->second);
        }
        // What the pattern finds in the result is a new address or a
        // reference that was left alone for its reason.
        for (const std::string& reference : scanner.CapturedReferences(TextBeforeZero(result))) {
            ++found;
            EXPECT_TRUE(IsNewAddress(reference) || dropped.count(reference))
                << name << ": " << reference;
        }
        // No address was cut to make room for a new one: a new address never
        // follows a scheme, host or path ("https:/files/img/…").
        for (size_t at = result.find("/files/img/"); at != std::string::npos;
             at = result.find("/files/img/", at + 1)) {
            // The start of the text counts as a space, so a new address at offset 0 passes.
            char before = at > 0 ? result[at - 1] : ' ';
            EXPECT_FALSE(std::isalnum(static_cast<unsigned char>(before)) || before == ':' ||
                         before == '/' || before == '.' || before == '-')
                << name << ": " << result.substr(at > 40 ? at - 40 : 0, 80);
        }
        // Nothing else changed, byte for byte.
        EXPECT_TRUE(expected.ApplyTo(original, queue.places) == result) << name;
    }
    std::cout << "[ corpus   ] " << sources.size() << " articles, " << found
              << " image references in the results, " << rewritten.size() << " rewritten, "
              << left[DropReason::RelativeWithoutOldDomain] << " relative without an old domain, "
              << left[DropReason::Excluded] << " excluded, " << left[DropReason::NotFetched]
              << " data: or other schemes, " << left[DropReason::Empty] << " empty\n";
}

// Five runs: the fixtures with and without an old domain, the shared corpus with no domain, the
// shared corpus with a domain and the exclusions "data:|.svg", and the holdout set with the domain
// typed with a scheme and a final "/".
INSTANTIATE_TEST_SUITE_P(
    Runs, RehostCorpus,
    ::testing::Values(
        CorpusRun{"Fixtures", "/rehost/articles", false, "", ""},
        CorpusRun{"FixturesOldDomain", "/rehost/articles", false, "old.example", ""},
        CorpusRun{"SharedCorpus", "/articles", true, "", ""},
        CorpusRun{"SharedCorpusOldDomainExcluded", "/articles", true, "old.example", "data:|.svg"},
        CorpusRun{"SharedHoldout", "/articles-holdout", true, "https://old.example/", ""}),
    [](const ::testing::TestParamInfo<CorpusRun>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tuji
