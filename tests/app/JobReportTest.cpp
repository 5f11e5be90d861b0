/*
 * Tests JobReport's tally of item outcomes: counts per state, the text of the failure list,
 * clearing, the listener's view while several threads add at once, and the word each ItemState
 * prints as.
 */
#include "app/JobReport.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace tuji;

TEST(JobReport, CountsStatesAndListsFailuresInOrder) {
    JobReport report;
    report.Add(ItemState::Saved, "http://a/1.jpg", "/x/1.jpg");
    report.Add(ItemState::Failed, "http://a/2.jpg", "404");
    report.Add(ItemState::Identical, "http://a/3.jpg", "/x/3.jpg");
    report.Add(ItemState::Failed, "http://a/4.jpg", "timeout");
    EXPECT_EQ(report.Count(ItemState::Saved), 1);
    EXPECT_EQ(report.Count(ItemState::Failed), 2);
    EXPECT_EQ(report.Total(), 4);
    // Only the Failed items appear, in the order they were added, each as source, tab, reason,
    // joined by CRLF with no trailing break.
    EXPECT_EQ(report.FailureListText(), "http://a/2.jpg\t404\r\nhttp://a/4.jpg\ttimeout");
    report.Clear();
    EXPECT_EQ(report.Total(), 0);
    EXPECT_EQ(report.FailureListText(), "");
}

TEST(JobReport, ListenerSeesEveryOutcomeFromManyThreadsOnce) {
    JobReport report;
    // No lock is taken here, so eight threads pushing into this vector depend on Add calling the
    // listener while it holds the report's lock.
    std::vector<std::string> heard; // guarded by the report's lock
    report.SetListener([&](const ItemOutcome& o) { heard.push_back(o.source); });
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t)
        workers.emplace_back([&report, t] {
            for (int i = 0; i < 200; ++i)
                report.Add(i % 3 ? ItemState::Saved : ItemState::Failed, std::to_string(t), "");
        });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(heard.size(), 1600u);
    EXPECT_EQ(report.Total(), 1600);
    EXPECT_EQ(report.Count(ItemState::Failed) + report.Count(ItemState::Saved), 1600);
    // The element-by-element match shows the listener heard outcomes in the order they were
    // recorded.
    const auto outcomes = report.Outcomes();
    for (size_t i = 0; i < outcomes.size(); ++i)
        EXPECT_EQ(outcomes[i].source, heard[i]);
}

TEST(JobReport, StateWordsAreTheCommandLines) {
    EXPECT_STREQ(ItemStateWord(ItemState::Saved), "saved");
    EXPECT_STREQ(ItemStateWord(ItemState::Identical), "identical");
    EXPECT_STREQ(ItemStateWord(ItemState::Failed), "failed");
    EXPECT_STREQ(ItemStateWord(ItemState::Excluded), "excluded");
    EXPECT_STREQ(ItemStateWord(ItemState::Modified), "modified");
}
