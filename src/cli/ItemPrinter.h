#pragma once

// What a command line run shows: one line on standard output for every item
// as it ends ("state<TAB>source<TAB>result or reason", UTF-8), and progress
// on standard error: a line redrawn in place with the counts and the rate
// when standard error is a terminal, plain lines otherwise, nothing at all
// when quiet.

#include "app/JobReport.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

namespace tuji {

// The standard output line for an outcome, without its line end. Tabs and
// line breaks inside a field become blanks, so every item stays one line.
std::string ItemLine(const ItemOutcome& outcome);

class ItemPrinter {
public:
    // `live`: redraw one line (a terminal). Streams default to the process's.
    ItemPrinter(bool quiet, bool live, std::FILE* out = stdout, std::FILE* err = stderr);
    ~ItemPrinter();
    ItemPrinter(const ItemPrinter&) = delete;
    ItemPrinter& operator=(const ItemPrinter&) = delete;

    // The report's listener: prints the item. Any thread.
    void Item(const ItemOutcome& outcome);
    // What the job is at (program text), e.g. "(12:3) a.htm". Any thread.
    void Status(const std::string& text);
    // The job's closing line (program text); ends a live line first.
    void Finish(const std::string& summary);
    // A line that is shown even when quiet (UTF-8).
    void Message(const std::string& utf8);

    int Failed() const;
    int Total() const;

private:
    void Draw(bool force); // under mutex_
    void EndLiveLine();    // under mutex_

    const bool quiet_;
    const bool live_;
    const bool outIsTerminal_;
    std::FILE* out_;
    std::FILE* err_;
    mutable std::mutex mutex_;
    int total_ = 0;
    int failed_ = 0;
    std::string status_; // UTF-8
    bool lineShown_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
};

} // namespace tuji
