#pragma once

// The download step every downloading page shares (keyword collection, batch
// download, article re-hosting): one image address fetched on a worker
// thread's own request, its body streamed into a temporary file in the
// target folder while it is hashed, so a worker holds a few hundred KB
// whatever the image's size. A download succeeds only with a 2xx final
// status and a complete body that is not an error page; anything else
// fails with its reason, and nothing of it is left on disk.

#include <memory>
#include <string>
#include <string_view>

class QTemporaryFile;

namespace tuji {

// The reasons a download fails, program text.
std::string ReasonStatus(long status); // "服务器返回 404"
std::string ReasonTimeout();           // "超时"
std::string ReasonNoConnection();      // "无法连接"
std::string ReasonIncomplete();        // "数据不完整"
std::string ReasonNotImage();          // "不是图片"
std::string ReasonWriteFailed();       // "写入失败"
std::string ReasonTooLarge();          // "图片超过 1 GB"
std::string ReasonAborted();           // "已中止"
std::string ReasonNotAddress();        // "不是网址"
std::string ReasonFailed();            // "下载失败"

// A complete body in its temporary file (unnamed where the file system
// allows), removed when the object goes unless SaveAs put it in place.
class DownloadedImage {
public:
    DownloadedImage();
    ~DownloadedImage();
    DownloadedImage(DownloadedImage&&) noexcept;
    DownloadedImage& operator=(DownloadedImage&&) noexcept;

    bool ok() const { return failure_.empty() && file_ != nullptr; }
    const std::string& failure() const { return failure_; }
    const std::string& md5() const { return md5_; } // 32 lower-case hex digits
    std::string ShortName() const;                  // first nine digits, upper case
    long long size() const { return size_; }

    // The first bytes of the body (at most `n`), to tell what kind of image
    // it is.
    std::string Head(size_t n) const;
    // Whether the file at `path` holds exactly these bytes (read in pieces).
    bool SameAs(std::string_view path) const;
    // Moves the body to `path`, never replacing a file. False when the name
    // is taken (TakenName() then) or the move failed.
    bool SaveAs(std::string_view path);
    bool NameTaken() const { return nameTaken_; }
    // The largest piece handed to the file at once, for tests: the memory a
    // download needs is this piece plus the file's own buffer.
    size_t LargestPiece() const { return largestPiece_; }

private:
    friend DownloadedImage DownloadImage(const std::string&, const std::string&);
    std::unique_ptr<QTemporaryFile> file_;
    std::string failure_;
    std::string md5_;
    long long size_ = 0;
    size_t largestPiece_ = 0;
    bool nameTaken_ = false;
};

// Fetches the address (at most two attempts, a one-second pause after a
// failed one; a definite answer such as a 404, a body too large or a failed
// write is not tried again) into a temporary file in `folder`, which is
// created when missing. Closing the window (RequestComponent::
// AbortAllTransfers) ends it at once with ReasonAborted.
DownloadedImage DownloadImage(const std::string& address, const std::string& folder);

// A body is no image when it is empty or when its text up to the first zero
// byte holds "<title>" (any letter case): an error page. An SVG picture,
// whose own <title> is its caption, is no error page. Fed piece by piece.
class ErrorPageScan {
public:
    void Feed(std::string_view piece);
    bool Found() const;

private:
    std::string head_; // the first bytes, to tell an SVG picture
    std::string tail_; // the last bytes, for a marker split between pieces
    bool done_ = false;
    bool found_ = false;
};

} // namespace tuji
