#include "cli/ItemPrinter.h"

#include "text/Encoding.h"

#include <algorithm>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tuji {

namespace {

std::string OneLineField(const std::string& text) {
    std::string utf8 = TextToUtf8Lenient(text);
    for (char& c : utf8)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return utf8;
}

// The live line is redrawn at most this often: a fast job would otherwise
// spend its time writing to the terminal.
constexpr std::chrono::milliseconds kRedrawInterval{100};

int TerminalColumns(std::FILE* stream) {
    winsize size{};
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 10) return size.ws_col;
    return 80;
}

// A line that wraps could no longer be redrawn in place: it is cut to the
// terminal's width, counting a Chinese character (three UTF-8 bytes and
// more) as two columns.
std::string FitColumns(const std::string& utf8, int columns) {
    int used = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        const int width = length >= 3 ? 2 : 1;
        if (used + width > columns) break;
        used += width;
        i += length;
    }
    return utf8.substr(0, std::min(i, utf8.size()));
}

} // namespace

std::string ItemLine(const ItemOutcome& outcome) {
    return std::string(ItemStateWord(outcome.state)) + "\t" + OneLineField(outcome.source) + "\t" +
           OneLineField(outcome.detail);
}

ItemPrinter::ItemPrinter(bool quiet, bool live, std::FILE* out, std::FILE* err)
    : quiet_(quiet), live_(live), outIsTerminal_(isatty(fileno(out)) == 1), out_(out), err_(err),
      start_(std::chrono::steady_clock::now()) {}

ItemPrinter::~ItemPrinter() {
    std::lock_guard lock(mutex_);
    EndLiveLine();
}

void ItemPrinter::Item(const ItemOutcome& outcome) {
    const std::string line = ItemLine(outcome) + "\n";
    std::lock_guard lock(mutex_);
    ++total_;
    if (outcome.state == ItemState::Failed) ++failed_;
    // A live line on the same terminal is cleared first, then drawn again.
    if (live_ && lineShown_ && outIsTerminal_) {
        std::fputs("\r\033[K", err_);
        lineShown_ = false;
    }
    std::fputs(line.c_str(), out_);
    std::fflush(out_);
    if (live_) Draw(false);
}

void ItemPrinter::Status(const std::string& text) {
    std::lock_guard lock(mutex_);
    status_ = TextToUtf8Lenient(text);
    if (quiet_) return;
    if (live_) {
        Draw(false);
    } else {
        std::fprintf(err_, "%s\n", status_.c_str());
        std::fflush(err_);
    }
}

void ItemPrinter::Finish(const std::string& summary) {
    std::lock_guard lock(mutex_);
    if (quiet_) return;
    const std::string line = TextToUtf8Lenient(summary);
    // A job that shows its closing line as its last status has printed it.
    if (!live_ && line == status_) return;
    if (live_) Draw(true);
    EndLiveLine();
    std::fprintf(err_, "%s\n", line.c_str());
    std::fflush(err_);
}

void ItemPrinter::Message(const std::string& utf8) {
    std::lock_guard lock(mutex_);
    EndLiveLine();
    std::fprintf(err_, "%s\n", utf8.c_str());
    std::fflush(err_);
}

int ItemPrinter::Failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

int ItemPrinter::Total() const {
    std::lock_guard lock(mutex_);
    return total_;
}

void ItemPrinter::Draw(bool force) {
    if (quiet_ || !live_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && lineShown_ && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? total_ / seconds : 0.0;
    char counts[160];
    std::snprintf(counts, sizeof counts, "已完成 %d 项，失败 %d 项，%.1f 项/秒  ", total_, failed_,
                  rate);
    std::string line = FitColumns(counts + status_, TerminalColumns(err_) - 1);
    std::fprintf(err_, "\r\033[K%s", line.c_str());
    std::fflush(err_);
    lineShown_ = true;
}

void ItemPrinter::EndLiveLine() {
    if (!lineShown_) return;
    std::fputs("\r\033[K", err_);
    std::fflush(err_);
    lineShown_ = false;
}

} // namespace tuji
