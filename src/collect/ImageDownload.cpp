#include "collect/ImageDownload.h"

#include "app/Paths.h"
#include "app/Wait.h"
#include "fs/Files.h"
#include "text/Encoding.h"
#include "text/TextOps.h"
#include "web/HttpRequest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tuji {

std::string ReasonStatus(long status) {
    return T("服务器返回 ") + NumberText(static_cast<long long>(status));
}
std::string ReasonTimeout() {
    return T("超时");
}
std::string ReasonNoConnection() {
    return T("无法连接");
}
std::string ReasonIncomplete() {
    return T("数据不完整");
}
std::string ReasonNotImage() {
    return T("不是图片");
}
std::string ReasonWriteFailed() {
    return T("写入失败");
}
std::string ReasonTooLarge() {
    return T("图片超过 1 GB");
}
std::string ReasonAborted() {
    return T("已中止");
}
std::string ReasonNotAddress() {
    return T("不是网址");
}
std::string ReasonFailed() {
    return T("下载失败");
}

namespace {

constexpr size_t kSvgHead = 1024;

// An XML text whose first element is <svg>, not a page that holds one.
bool LooksLikeSvg(std::string_view head) {
    std::string text = LowerAscii(head);
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    start = text.find_first_not_of(" \t\r\n", start);
    if (start == std::string::npos || text[start] != '<') return false;
    size_t svg = text.find("<svg", start);
    size_t html = text.find("<html", start);
    return svg != std::string::npos && (html == std::string::npos || html > svg);
}

} // namespace

bool ErrorPageScan::Found() const {
    return found_ && !LooksLikeSvg(head_);
}

void ErrorPageScan::Feed(std::string_view piece) {
    if (head_.size() < kSvgHead)
        head_.append(piece.substr(0, std::min(piece.size(), kSvgHead - head_.size())));
    if (done_) return;
    size_t zero = piece.find('\0');
    std::string_view text = zero == std::string_view::npos ? piece : piece.substr(0, zero);
    constexpr size_t kKeep = 6; // one byte short of "<title>"
    // Only the seam between two pieces needs a copy; the piece itself is
    // searched where it lies.
    std::string seam = tail_;
    seam.append(text.substr(0, std::min(text.size(), kKeep)));
    if (ContainsText(seam, "<title>", Case::Ignore) || ContainsText(text, "<title>", Case::Ignore))
        found_ = true;
    if (found_ || zero != std::string_view::npos) {
        done_ = true;
        tail_.clear();
        return;
    }
    if (text.size() >= kKeep)
        tail_.assign(text.substr(text.size() - kKeep));
    else
        tail_ = seam.size() > kKeep ? seam.substr(seam.size() - kKeep) : seam;
}

DownloadedImage::DownloadedImage() = default;
DownloadedImage::~DownloadedImage() = default;
DownloadedImage::DownloadedImage(DownloadedImage&&) noexcept = default;
DownloadedImage& DownloadedImage::operator=(DownloadedImage&&) noexcept = default;

std::string DownloadedImage::ShortName() const {
    return UpperAscii(md5_.substr(0, 9));
}

std::string DownloadedImage::Head(size_t n) const {
    if (!file_ || !file_->seek(0)) return {};
    QByteArray bytes = file_->read(static_cast<qint64>(n));
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool DownloadedImage::SameAs(std::string_view path) const {
    if (!file_) return false;
    QFile other(FsPath(path));
    QFileInfo info(other);
    if (!info.isFile() || info.size() != size_) return false;
    if (!other.open(QIODevice::ReadOnly) || !file_->seek(0)) return false;
    constexpr qint64 kPiece = 64 * 1024;
    QByteArray a(kPiece, Qt::Uninitialized), b(kPiece, Qt::Uninitialized);
    for (;;) {
        qint64 n = file_->read(a.data(), kPiece);
        qint64 m = other.read(b.data(), kPiece);
        if (n != m || n < 0) return false;
        if (n == 0) return true;
        if (std::memcmp(a.constData(), b.constData(), size_t(n)) != 0) return false;
    }
}

bool DownloadedImage::SaveAs(std::string_view path) {
    nameTaken_ = false;
    if (!file_) return false;
    QString target = FsPath(path);
    if (target.isEmpty() || !file_->flush()) return false;
    // Readable like any saved image; set on the open file, before it has
    // a name.
    file_->setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                          QFile::ReadOther);
    // A rename that never replaces (linkat of the unnamed file, or
    // renameat2 with RENAME_NOREPLACE), so two workers racing for one name
    // cannot both win.
#ifdef Q_OS_LINUX
    // The unnamed file gets its name by a link that never replaces; unlike
    // QTemporaryFile::rename it keeps the file open when another worker won
    // the name, so the loser can still compare its bytes with the winner's.
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", file_->handle());
    if (::linkat(AT_FDCWD, self, AT_FDCWD, QFile::encodeName(target).constData(),
                 AT_SYMLINK_FOLLOW) == 0) {
        file_.reset();
        return true;
    }
    if (errno != EEXIST && errno != ENOENT && errno != EXDEV && errno != EPERM)
        return false; // no space, no permission: nameTaken_ stays false
    if (errno == EEXIST) {
        nameTaken_ = true;
        return false;
    }
#endif
    if (file_->rename(target)) {
        file_->setAutoRemove(false);
        file_->close();
        file_.reset();
        return true;
    }
    nameTaken_ = QFileInfo::exists(target);
    return false;
}

namespace {

constexpr size_t kWriteBytes = 256 * 1024;

bool Is2xx(long status) {
    return status >= 200 && status < 300;
}

std::string ReasonOf(const TransferOutcome& outcome) {
    // A complete answer that is no success, or one whose body the step
    // refused for its status, says its status.
    if (outcome.status != 0 && !Is2xx(outcome.status) &&
        (outcome.error == TransferError::None || outcome.error == TransferError::SinkFailed))
        return ReasonStatus(outcome.status);
    switch (outcome.error) {
    case TransferError::Timeout:
        return ReasonTimeout();
    case TransferError::Connect:
        return ReasonNoConnection();
    case TransferError::Incomplete:
        return ReasonIncomplete();
    case TransferError::TooLarge:
        return ReasonTooLarge();
    case TransferError::Aborted:
        return ReasonAborted();
    case TransferError::SinkFailed:
        return ReasonWriteFailed();
    default:
        return ReasonFailed();
    }
}

// Another attempt cannot change these answers.
bool Definite(const TransferOutcome& outcome, const std::string& reason) {
    if (outcome.error == TransferError::Aborted || outcome.error == TransferError::TooLarge)
        return true;
    if (reason == ReasonWriteFailed()) return true;
    return outcome.status != 0 && !Is2xx(outcome.status) && outcome.status != 408 &&
           outcome.status != 429 && outcome.status < 500;
}

// The pause between attempts; closing the window cuts it short.
void PauseUnlessAborted(int milliseconds) {
    using namespace std::chrono;
    const auto end =
        steady_clock::now() + std::chrono::milliseconds(ScaledMilliseconds(milliseconds));
    while (steady_clock::now() < end && !RequestComponent::TransfersAborted())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

DownloadedImage DownloadImage(const std::string& address, const std::string& folder) {
    DownloadedImage image;
    std::string base = folder;
    if (!base.empty() && !EndsWithText(base, "/") && !EndsWithText(base, "\\"))
        base += PathSeparator();
    // One look for the folder, which is there for all but the first image.
    if (!PathIsFolder(base)) CreateMissingFolders(base);
    auto file = std::make_unique<QTemporaryFile>(FsPath(base) + "/.tuji-XXXXXX.part");
    if (!file->open()) {
        image.failure_ = ReasonWriteFailed();
        return image;
    }

    // Workers never share the user-interface thread's request object.
    HttpRequest request;
    auto component = request.RequestObject();
    if (!component) {
        image.failure_ = ReasonFailed();
        return image;
    }
    QCryptographicHash md5(QCryptographicHash::Md5);
    ErrorPageScan scan;
    long long written = 0;
    bool writeFailed = false;
    // libcurl hands the body over in pieces of 16 KB; they reach the file in
    // pieces of up to kWriteBytes, most images in one write.
    std::string pending;
    auto writePending = [&] {
        if (pending.empty()) return true;
        bool ok = file->write(pending.data(), qint64(pending.size())) == qint64(pending.size());
        pending.clear();
        if (!ok) writeFailed = true;
        return ok;
    };
    component->SetBodySink([&](const char* data, size_t n, long status) {
        if (!Is2xx(status)) return false; // its status is the answer
        if (pending.capacity() < kWriteBytes) pending.reserve(kWriteBytes);
        if (pending.size() + n > kWriteBytes && !writePending()) return false;
        if (n >= kWriteBytes) {
            if (file->write(data, qint64(n)) != qint64(n)) {
                writeFailed = true;
                return false;
            }
        } else {
            pending.append(data, n);
        }
        md5.addData(QByteArrayView(data, qsizetype(n)));
        scan.Feed(std::string_view(data, n));
        written += qint64(n);
        if (n > image.largestPiece_) image.largestPiece_ = n;
        return true;
    });

    std::string reason;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0) {
            pending.clear();
            md5.reset();
            scan = ErrorPageScan();
            written = 0;
            writeFailed = false;
            if (!file->resize(0) || !file->seek(0)) {
                reason = ReasonWriteFailed();
                break;
            }
        }
        request.FetchBytes(address);
        TransferOutcome outcome = component->LastTransfer();
        if (outcome.error == TransferError::None && !writePending())
            outcome.error = TransferError::SinkFailed;
        if (outcome.error == TransferError::None && Is2xx(outcome.status) && written > 0) {
            reason.clear();
            break;
        }
        reason = writeFailed ? ReasonWriteFailed() : ReasonOf(outcome);
        if (outcome.error == TransferError::None && Is2xx(outcome.status))
            reason = ReasonNotImage();
        if (Definite(outcome, reason)) break;
        PauseUnlessAborted(1000);
        if (RequestComponent::TransfersAborted()) {
            reason = ReasonAborted();
            break;
        }
    }
    component->SetBodySink({});
    if (reason.empty() && scan.Found()) reason = ReasonNotImage();
    if (reason.empty() && !file->flush()) reason = ReasonWriteFailed();
    if (!reason.empty()) {
        image.failure_ = reason;
        return image;
    }
    image.md5_ = md5.result().toHex().toStdString();
    image.size_ = written;
    image.file_ = std::move(file);
    return image;
}

} // namespace tuji
