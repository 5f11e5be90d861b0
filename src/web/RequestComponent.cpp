/*
 * Runs an HTTP request on libcurl in the order Open, then headers and credentials, then Send, then
 * the response getters. Open records the method and URL and resets everything set for the previous
 * request. Header and credential setters act only in the Opened state. A synchronous Send performs
 * the transfer at once; an asynchronous Send only marks the request Pending, and the first getter
 * or WaitForResponse then performs it. Perform configures a pooled easy handle and drives it on
 * its multi handle in a polling loop, pumping Qt events on the user-interface thread and enforcing
 * overall, stall and size limits as well as abort flags. Timeouts, proxy, options and sink persist
 * across requests, while process-wide atomics let every transfer be aborted and track the largest
 * body held.
 */
#include "web/RequestComponent.h"

#include "text/Encoding.h"
#include "text/TextOps.h"
#include "web/CurlAddress.h"
#include "web/CurlShared.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <curl/curl.h>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace tuji {

namespace {

using Clock = std::chrono::steady_clock;

// No body is taken beyond this, in memory or streamed to a file.
constexpr curl_off_t kMaxBodyBytes = curl_off_t(1) << 30;
// The receive buffer size asked of libcurl when a sink takes the body.
constexpr long kStreamBufferBytes = 256 * 1024;
// libcurl's own limit on redirect hops, so a redirect loop ends.
constexpr long kMaxRedirects = 10;
// Steps of the wait: on the user-interface thread no step may hold the
// window longer than 10 ms; elsewhere the step only bounds how late a
// stall or overall limit is noticed.
constexpr int kUiStepMs = 10;
constexpr int kWorkerStepMs = 50;

// Set when the window closes: every transfer of every thread ends.
std::atomic<bool> g_abortAll{false};
// The high-water mark of in-memory body capacity over all objects, read by LargestBodyHeld.
std::atomic<long long> g_largestBodyHeld{0};

void NoteBodyHeld(size_t bytes) {
    long long n = static_cast<long long>(bytes);
    long long seen = g_largestBodyHeld.load(std::memory_order_relaxed);
    // Only ever raises the mark. A failed compare_exchange_weak reloads seen, so the loop ends
    // once the stored value is at least n: with 100 stored, n = 150 stores 150, and a later n =
    // 120 leaves it.
    while (n > seen && !g_largestBodyHeld.compare_exchange_weak(seen, n)) {
    }
}

// Groups libcurl codes into the coarse errors that callers see; any code not listed becomes Other.
// Perform uses this only when none of the object's own flags explains the failure.
TransferError ErrorOfResult(CURLcode code) {
    switch (code) {
    case CURLE_OK:
        return TransferError::None;
    case CURLE_OPERATION_TIMEDOUT:
        return TransferError::Timeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return TransferError::Connect;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP2:
        return TransferError::Incomplete;
    case CURLE_FILESIZE_EXCEEDED:
        return TransferError::TooLarge;
    case CURLE_ABORTED_BY_CALLBACK:
        return TransferError::Aborted;
    default:
        return TransferError::Other;
    }
}

std::mutex g_caMutex;
std::string g_testCaFile;
// The flag lets TestCaFile skip the lock in the usual case where no file is set. It is released
// only after the path is stored, so a reader that sees it also sees the path.
std::atomic<bool> g_hasTestCa{false};

std::string TestCaFile() {
    if (!g_hasTestCa.load(std::memory_order_acquire)) return {};
    std::lock_guard<std::mutex> lock(g_caMutex);
    return g_testCaFile;
}

bool OnUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    // This is false when no application object exists, and then no events are pumped during
    // transfers.
    return app && QThread::currentThread() == app->thread();
}

// Header names and values must not smuggle in further lines.
std::string OneLine(const std::string& s) {
    // CR, LF and NUL are dropped rather than rejected: "a\r\nb" becomes "ab".
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '\r' && c != '\n' && c != '\0') out += c;
    return out;
}

bool SameName(const std::string& a, const std::string& b) {
    return LowerAscii(a) == LowerAscii(b);
}

// "a.com; *.b.org <local>" -> "a.com,b.org" for CURLOPT_NOPROXY.
std::string NoProxyList(const std::string& bypass) {
    // Items are split on semicolons, spaces, commas and tabs. Empty items from repeated separators
    // are skipped, a leading "*." is removed, and "<local>" is dropped.
    std::string out;
    std::string item;
    auto flush = [&] {
        if (item.rfind("*.", 0) == 0) item.erase(0, 2);
        if (!item.empty() && item != "<local>") {
            if (!out.empty()) out += ',';
            out += item;
        }
        item.clear();
    };
    for (char c : bypass) {
        if (c == ';' || c == ' ' || c == ',' || c == '\t')
            flush();
        else
            item += c;
    }
    flush();
    return out;
}

// Sets the flag for the guard's scope and clears it on every exit, exceptions included. While
// events are pumped during a transfer, any call into the object sees busy: setters do nothing, and
// Perform refuses to start again.
class BusyGuard {
public:
    explicit BusyGuard(bool& busy) : busy_(busy) { busy_ = true; }
    ~BusyGuard() { busy_ = false; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    bool& busy_;
};

} // namespace

struct RequestComponent::Impl {
    // The easy and multi handles, taken at construction and given back by the destructor.
    CurlHandles handles;

    // Kept from request to request.
    long resolveMs = 0, connectMs = 60000, sendMs = 30000, receiveMs = 30000;
    // Values stored by SetOption, keyed by index; only a string under kOptionUserAgent is read
    // when a transfer is set up.
    std::map<int, OptionValue> options;
    bool followRedirects = true;
    // 0, 1 or 2, as described where the proxy is applied in SetTransferOptions.
    int proxySetting = 0;
    std::string proxyServer, proxyBypass;
    std::string clientCertificate;
    int autoLogonPolicy = 0;
    // When set, it receives every body piece along with the current status, and responseBody stays
    // empty.
    BodySink sink;
    curl_off_t maxBody = kMaxBodyBytes;
    // An outside counter that aborts transfers when nonzero. It is not owned here and must stay
    // valid while transfers run.
    const std::atomic<int>* abortFlag = nullptr;

    // The request being prepared.
    enum class State { Idle, Opened, Pending, Done, Failed };
    // Open moves the request to Opened; an asynchronous Send moves it to Pending; Perform ends in
    // Done or Failed; Abort outside a transfer returns it to Idle.
    State state = State::Idle;
    std::string method, url;
    bool asynchronous = false;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string user, password;
    // 1 applies the credentials to the proxy; any other value applies them to the server.
    int credentialFlags = 0;
    bool hasCredentials = false;
    std::string body;
    bool hasBody = false;

    // The response.
    long status = 0;
    std::string statusText;
    // The header lines of the final response only, without its status line, with continuation
    // lines folded in.
    std::vector<std::string> headerLines;
    std::string responseBody;
    TransferOutcome outcome;

    // Transfer bookkeeping, touched by the callbacks.
    bool busy = false;
    bool aborted = false;
    bool overflow = false;
    bool sinkFailed = false;
    // Set by RunTransfer's own overall or stall limits, not by libcurl's timeout result.
    bool timedOut = false;
    CURLcode result = CURLE_OK;
    curl_off_t bodyBytes = 0;
    // The stall limit applies only while this is true; before a connection exists, libcurl's
    // connect timeout governs.
    bool connected = false;
    // Chooses sendMs over receiveMs as the stall limit while request bytes are still going out.
    bool uploading = false;
    bool locationSeen = false;
    // Progress counters at the previous callback; a change counts as activity.
    curl_off_t lastDown = 0, lastUp = 0;
    Clock::time_point lastActivity;

    bool AbortRequested() const {
        return aborted || g_abortAll.load(std::memory_order_relaxed) ||
               (abortFlag && abortFlag->load(std::memory_order_relaxed) != 0);
    }

    ~Impl() {
        if (handles.easy) GiveBackHandles(handles);
    }

    void ClearResponse() {
        status = 0;
        statusText.clear();
        headerLines.clear();
        responseBody.clear();
    }

    bool Perform(long overallMs);
    void SetTransferOptions(curl_slist*& headerList);
    bool RunTransfer(long overallMs);

    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static int OnProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                          curl_off_t ulNow);
    static int OnConnected(void* self, char*, char*, int, int);
};

size_t RequestComponent::Impl::OnBody(char* data, size_t size, size_t count, void* self) {
    auto* d = static_cast<Impl*>(self);
    // Example: with maxBody 1000 and 900 bytes taken, a 200-byte piece sets overflow, which
    // Perform reports as TooLarge.
    size_t n = size * count;
    d->lastActivity = Clock::now();
    if (d->bodyBytes + curl_off_t(n) > d->maxBody) {
        d->overflow = true;
        return 0; // ends the transfer with a write error
    }
    d->bodyBytes += curl_off_t(n);
    if (d->sink) {
        bool taken = false;
        try {
            taken = d->sink(data, n, d->status);
        } catch (...) {
        }
        if (taken) return n;
        // A sink that returns false or throws ends the transfer as SinkFailed.
        d->sinkFailed = true;
        return 0;
    }
    try {
        d->responseBody.append(data, n);
        NoteBodyHeld(d->responseBody.capacity());
    } catch (...) {
        // A failed allocation while buffering is reported as TooLarge.
        d->overflow = true;
        return 0;
    }
    return n;
}

size_t RequestComponent::Impl::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* d = static_cast<Impl*>(self);
    size_t n = size * count;
    d->lastActivity = Clock::now();
    try {
        std::string line(data, n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        // Example: "HTTP/1.1 404 Not Found" gives status 404 and the text "Not Found"; "HTTP/2
        // 200" gives 200 and an empty text.
        if (line.rfind("HTTP/", 0) == 0) {
            // A new response (after a redirect or an interim 1xx) replaces
            // the headers of the previous one.
            d->headerLines.clear();
            d->locationSeen = false;
            d->status = 0;
            d->statusText.clear();
            size_t sp = line.find(' ');
            if (sp != std::string::npos) {
                d->status = static_cast<long>(TextNumber(line.substr(sp + 1)));
                size_t sp2 = line.find(' ', sp + 1);
                if (sp2 != std::string::npos) d->statusText = line.substr(sp2 + 1);
            }
        } else if (line.empty()) {
            // End of this response's headers. A redirect about to be
            // followed opens a new connection, whose own connect limit
            // applies until it is established.
            if (d->followRedirects && d->locationSeen && d->status >= 300 && d->status < 400)
                d->connected = false;
        } else if ((line[0] == ' ' || line[0] == '\t') && !d->headerLines.empty()) {
            // A line starting with a space or tab continues the previous header and is joined to
            // it with one space.
            d->headerLines.back() += ' ' + TrimSpaces(line);
        } else {
            if (StartsWithText(line, "location:", Case::Ignore)) d->locationSeen = true;
            if (StartsWithText(line, "content-length:", Case::Ignore)) {
                // "content-length:" is 15 characters long. The announced size is reserved ahead
                // only for in-memory bodies within maxBody, and at most 16 << 20 bytes, so a false
                // announcement cannot reserve more than that.
                long long announced = TextNumber(TrimSpaces(line.substr(15)));
                if (!d->sink && announced > 0 && announced <= d->maxBody)
                    d->responseBody.reserve(
                        static_cast<size_t>(std::min<long long>(announced, 16 << 20)));
            }
            d->headerLines.push_back(std::move(line));
        }
    } catch (...) {
        d->overflow = true;
        return 0;
    }
    return n;
}

int RequestComponent::Impl::OnProgress(void* self, curl_off_t, curl_off_t dlNow, curl_off_t ulTotal,
                                       curl_off_t ulNow) {
    auto* d = static_cast<Impl*>(self);
    // Progress callbacks also arrive while nothing moves; only a change in the counters resets the
    // stall clock.
    if (dlNow != d->lastDown || ulNow != d->lastUp) {
        d->lastDown = dlNow;
        d->lastUp = ulNow;
        d->lastActivity = Clock::now();
    }
    d->uploading = ulTotal > 0 && ulNow < ulTotal;
    // A nonzero return makes libcurl abort the transfer.
    return d->AbortRequested() ? 1 : 0;
}

int RequestComponent::Impl::OnConnected(void* self, char*, char*, int, int) {
    auto* d = static_cast<Impl*>(self);
    // Runs once a connection is established and before the request is sent, so the stall limit
    // starts here for each hop.
    d->connected = true;
    d->lastActivity = Clock::now();
    return CURL_PREREQFUNC_OK;
}

void RequestComponent::Impl::SetTransferOptions(curl_slist*& headerList) {
    CURL* e = handles.easy;
    // The handle is reused, so every option left from the previous request is cleared before the
    // new ones are set.
    curl_easy_reset(e);
    std::string address = CurlAddress(url);
    curl_easy_setopt(e, CURLOPT_URL, address.c_str()); // libcurl copies strings
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // HTTP/1.1 keeps header names as the server wrote them ("Set-Cookie").
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, maxBody);
    // A body streamed to a file comes in large pieces: fewer reads, fewer
    // writes, and the memory stays a few hundred KB.
    if (sink) curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kStreamBufferBytes);
    // Any encoding libcurl can undo is accepted and undone, also when the
    // server sends one unasked: the body is always the resource itself.
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    // Cookies set along a redirect chain go with its next hops; the handle
    // is reused, so what an earlier request gathered is forgotten first.
    curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(e, CURLOPT_COOKIELIST, "ALL");
    if (CURLSH* share = ProcessShare()) curl_easy_setopt(e, CURLOPT_SHARE, share);

    std::string upper = UpperAscii(method);
    // GET or HEAD with a body goes through the body branch. Send("") after Open("GET", ...)
    // therefore sends zero body bytes under the custom method "GET", and "PUT" with no body sends
    // a zero-length body.
    if (upper == "GET" && !hasBody) {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (upper == "HEAD" && !hasBody) {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        // libcurl keeps this pointer rather than a copy, which is why the body lives in Impl and
        // must not change during the transfer.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.data());
        if (upper != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    bool hasExpect = false;
    for (const auto& [name, value] : headers) {
        if (SameName(name, "Expect")) hasExpect = true;
        // An empty value still goes out ("Name;" is libcurl's way to say so).
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        headerList = curl_slist_append(headerList, line.c_str());
    }
    // An empty "Expect:" removes the Expect header libcurl would add to a body request, unless the
    // caller set one.
    if (!hasExpect) headerList = curl_slist_append(headerList, "Expect:");
    // libcurl keeps the list pointer as well, so Perform frees headerList only after the transfer
    // has ended.
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headerList);
    auto ua = options.find(kOptionUserAgent);
    if (ua != options.end() && std::holds_alternative<std::string>(ua->second))
        curl_easy_setopt(e, CURLOPT_USERAGENT, std::get<std::string>(ua->second).c_str());

    // Example: Fetch's 10000 and 10000 give a 20000 ms connect limit. The default resolveMs of 0
    // gives 0, which is libcurl's own default.
    long connectLimit = (resolveMs > 0 && connectMs > 0) ? resolveMs + connectMs : 0;
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, connectLimit);

    // Setting 0 is the desktop's own configuration: libcurl then reads
    // http_proxy, https_proxy and no_proxy. 1 is a direct connection ("" keeps
    // libcurl from reading them), 2 the named server.
    if (proxySetting == 2) {
        std::string proxy = TextToUtf8Lenient(proxyServer);
        curl_easy_setopt(e, CURLOPT_PROXY, proxy.c_str());
    } else if (proxySetting != 0) {
        curl_easy_setopt(e, CURLOPT_PROXY, "");
    }
    // The bypass list is applied only with a named server.
    if (proxySetting == 2 && !proxyBypass.empty())
        curl_easy_setopt(e, CURLOPT_NOPROXY, NoProxyList(proxyBypass).c_str());

    if (hasCredentials) {
        std::string u = TextToUtf8Lenient(user), p = TextToUtf8Lenient(password);
        if (credentialFlags == 1) {
            curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, u.c_str());
            curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, p.c_str());
            curl_easy_setopt(e, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
        } else {
            curl_easy_setopt(e, CURLOPT_USERNAME, u.c_str());
            curl_easy_setopt(e, CURLOPT_PASSWORD, p.c_str());
            curl_easy_setopt(e, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
        }
    }
    if (!clientCertificate.empty()) {
        std::string cert = TextToUtf8Lenient(clientCertificate);
        curl_easy_setopt(e, CURLOPT_SSLCERT, cert.c_str());
    }
    std::string ca = TestCaFile();
    if (!ca.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, ca.c_str());

    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    // Each callback receives this Impl as its user data; Impl lives on the heap behind d_, so the
    // pointer stays valid for the whole transfer.
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Impl::OnConnected);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, this);
}

// Drives the transfer on the multi handle until it ends, fails a limit or
// is aborted. True when a complete response arrived.
bool RequestComponent::Impl::RunTransfer(long overallMs) {
    CURLM* m = handles.multi;
    // An overallMs of -1 sets no overall limit.
    if (curl_multi_add_handle(m, handles.easy) != CURLM_OK) return false;
    const bool ui = OnUiThread();
    const auto start = Clock::now();
    lastActivity = start;
    bool ok = true;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(m, &running) != CURLM_OK) {
            ok = false;
            break;
        }
        if (running == 0) break;
        auto now = Clock::now();
        auto sinceMs = [now](Clock::time_point t) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(now - t).count();
        };
        if (AbortRequested()) {
            aborted = true;
            ok = false;
            break;
        }
        if (overallMs >= 0 && sinceMs(start) >= overallMs) {
            timedOut = true;
            ok = false;
            break;
        }
        long stallLimit = uploading ? sendMs : receiveMs;
        // Example: with receiveMs at 30000, a connected transfer that receives nothing for 30 s
        // ends as a timeout.
        if (connected && stallLimit > 0 && sinceMs(lastActivity) >= stallLimit) {
            timedOut = true;
            ok = false;
            break;
        }
        // Sleeps until there is socket activity or at most one step, then, on the user-interface
        // thread, lets queued events run.
        curl_multi_poll(m, nullptr, 0, ui ? kUiStepMs : kWorkerStepMs, nullptr);
        if (ui) QCoreApplication::processEvents();
    }
    // Only a loop that ended cleanly reads libcurl's DONE message for the transfer's result.
    if (ok) {
        ok = false;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == handles.easy) {
                result = msg->data.result;
                ok = result == CURLE_OK;
            }
        }
    }
    // The handle is removed on every path, so the next request can add it again.
    curl_multi_remove_handle(m, handles.easy);
    // An abort requested during the last step still counts.
    if (AbortRequested()) aborted = true;
    return ok && !overflow && !aborted && !sinkFailed;
}

bool RequestComponent::Impl::Perform(long overallMs) {
    // Returns false while a transfer is running or without a handle, leaving the state unchanged.
    if (busy || !handles.easy) return false;
    BusyGuard guard(busy);
    ClearResponse();
    aborted = overflow = connected = uploading = locationSeen = false;
    sinkFailed = timedOut = false;
    result = CURLE_OK;
    bodyBytes = 0;
    lastDown = lastUp = 0;
    outcome = TransferOutcome();
    curl_slist* headerList = nullptr;
    bool ok = false;
    try {
        if (AbortRequested()) {
            aborted = true;
        } else {
            SetTransferOptions(headerList);
            ok = RunTransfer(overallMs);
        }
    } catch (...) {
        ok = false;
    }
    curl_slist_free_all(headerList);
    outcome.status = status;
    // The checks run in a fixed order, so the cause wins over its symptom: an overflow ends in a
    // libcurl write error but is reported as TooLarge.
    if (aborted)
        outcome.error = TransferError::Aborted;
    else if (sinkFailed)
        outcome.error = TransferError::SinkFailed;
    else if (overflow)
        outcome.error = TransferError::TooLarge;
    else if (timedOut)
        outcome.error = TransferError::Timeout;
    else if (!ok)
        outcome.error = result == CURLE_OK ? TransferError::Other : ErrorOfResult(result);
    if (ok) {
        long code = 0;
        // On success, the status becomes libcurl's code for the final response; on failure, the
        // response is cleared, so every getter returns empty.
        if (curl_easy_getinfo(handles.easy, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK && code)
            status = code;
        outcome.status = status;
        state = State::Done;
    } else {
        ClearResponse();
        state = State::Failed;
    }
    return ok;
}

// --- The members -------------------------------------------------------------

RequestComponent::RequestComponent() : d_(std::make_unique<Impl>()) {
    // If no handles are available, valid() is false and Open does nothing.
    d_->handles = TakeHandles();
}

RequestComponent::~RequestComponent() = default;

bool RequestComponent::valid() const {
    return d_->handles.easy != nullptr;
}

void RequestComponent::Open(const std::string& method, const std::string& url, bool asynchronous) {
    Impl& d = *d_;
    if (d.busy || !valid()) return;
    // The previous request's headers, credentials, body and response are discarded here; options,
    // timeouts, proxy and sink are kept.
    d.method = method.empty() ? std::string("GET") : OneLine(method);
    d.url = url;
    d.asynchronous = asynchronous;
    d.headers.clear();
    d.hasCredentials = false;
    d.user.clear();
    d.password.clear();
    d.body.clear();
    d.hasBody = false;
    d.ClearResponse();
    d.state = Impl::State::Opened;
}

void RequestComponent::Send() {
    Impl& d = *d_;
    if (d.busy || d.state != Impl::State::Opened) return;
    d.hasBody = false;
    d.body.clear();
    // An asynchronous request is only marked Pending here. A synchronous one runs at once with no
    // overall limit.
    if (d.asynchronous)
        d.state = Impl::State::Pending;
    else
        d.Perform(-1);
}

void RequestComponent::Send(const std::string& body) {
    Impl& d = *d_;
    if (d.busy || d.state != Impl::State::Opened) return;
    d.body = body;
    // Even an empty body counts as a body; see the method choice in SetTransferOptions.
    d.hasBody = true;
    if (d.asynchronous)
        d.state = Impl::State::Pending;
    else
        d.Perform(-1);
}

void RequestComponent::SetRequestHeader(const std::string& name, const std::string& value) {
    Impl& d = *d_;
    if (d.busy || d.state != Impl::State::Opened) return;
    std::string n = OneLine(TrimSpaces(name));
    // Names that are empty or contain a colon are ignored. A name that matches an earlier one,
    // ignoring case, replaces its value and keeps the first spelling and position.
    if (n.empty() || n.find(':') != std::string::npos) return;
    std::string v = OneLine(value);
    // A Referer value is passed through CurlAddress, like the request URL.
    if (SameName(n, "Referer")) v = CurlAddress(v);
    for (auto& header : d.headers) {
        if (SameName(header.first, n)) {
            header.second = v;
            return;
        }
    }
    d.headers.emplace_back(n, v);
}

std::string RequestComponent::GetResponseHeader(const std::string& name) {
    Impl& d = *d_;
    if (d.state == Impl::State::Pending) d.Perform(-1);
    if (d.state != Impl::State::Done) return {};
    // The prefix is lowered but compared ignoring case, and only the first matching line counts.
    // "Location: /next" gives "/next".
    std::string prefix = LowerAscii(name) + ":";
    for (const auto& line : d.headerLines) {
        if (StartsWithText(line, prefix, Case::Ignore))
            return TrimSpaces(line.substr(prefix.size()));
    }
    return {};
}

std::string RequestComponent::GetAllResponseHeaders() {
    Impl& d = *d_;
    if (d.state == Impl::State::Pending) d.Perform(-1);
    if (d.state != Impl::State::Done) return {};
    std::string all;
    for (const auto& line : d.headerLines) {
        all += line;
        all += "\r\n";
    }
    // The header lines of the final response, without the status line, each ended with CRLF.
    return all;
}

long RequestComponent::Status() {
    if (d_->state == Impl::State::Pending) d_->Perform(-1);
    // Each getter first performs a pending request, and returns 0 or empty unless the last request
    // ended Done.
    return d_->state == Impl::State::Done ? d_->status : 0;
}

std::string RequestComponent::StatusText() {
    if (d_->state == Impl::State::Pending) d_->Perform(-1);
    return d_->state == Impl::State::Done ? d_->statusText : std::string();
}

std::string RequestComponent::ResponseBody() {
    if (d_->state == Impl::State::Pending) d_->Perform(-1);
    return d_->state == Impl::State::Done ? d_->responseBody : std::string();
}

std::string RequestComponent::ResponseStream() {
    return ResponseBody();
}

std::string RequestComponent::ResponseText() {
    std::string body = ResponseBody();
    if (body.empty()) return {};
    std::string type = GetResponseHeader("Content-Type");
    // Example: 'text/html; charset="big5"' yields big5, which is converted to GB18030. With no
    // charset, or a failed conversion, the body is read as lenient UTF-8.
    int at = FindText(type, "charset=", 1, Case::Ignore);
    if (at > 0) {
        std::string charset = MidText(type, at + 8);
        size_t end = charset.find(';');
        if (end != std::string::npos) charset.resize(end);
        charset = TrimSpaces(charset);
        if (charset.size() >= 2 && (charset.front() == '"' || charset.front() == '\''))
            charset = charset.substr(1, charset.size() - 2);
        if (!charset.empty()) {
            if (auto text = ConvertEncoding(body, charset.c_str(), "GB18030")) return *text;
        }
    }
    return Utf8ToTextLenient(body);
}

OptionValue RequestComponent::Option(int index) {
    const Impl& d = *d_;
    // Redirects and the URL are answered from live fields; other indexes come from the stored map,
    // empty if never set.
    if (index == kOptionEnableRedirects) return static_cast<long long>(d.followRedirects ? 1 : 0);
    if (index == kOptionUrl) return d.url;
    auto it = d.options.find(index);
    return it == d.options.end() ? OptionValue() : it->second;
}

void RequestComponent::SetOption(int index, const OptionValue& value) {
    Impl& d = *d_;
    // Empty values and the URL index are ignored.
    if (d.busy || std::holds_alternative<std::monostate>(value) || index == kOptionUrl) return;
    if (index == kOptionEnableRedirects) {
        if (auto* n = std::get_if<long long>(&value)) {
            d.followRedirects = *n != 0;
        } else {
            std::string t = LowerAscii(TrimSpaces(std::get<std::string>(value)));
            // A string turns redirects off when it is empty, "0" or "false" after trimming and
            // lowering: " False " turns them off.
            d.followRedirects = !(t.empty() || t == "0" || t == "false");
        }
        return;
    }
    d.options[index] = value;
}

void RequestComponent::SetProxy(int setting, const std::string& server, const std::string& bypass) {
    Impl& d = *d_;
    if (d.busy) return;
    // Stored for the next transfer, whatever the request state.
    d.proxySetting = setting;
    d.proxyServer = server;
    d.proxyBypass = bypass;
}

void RequestComponent::SetCredentials(const std::string& user, const std::string& password,
                                      int flags) {
    Impl& d = *d_;
    // Accepted only after Open and cleared by the next Open.
    if (d.busy || d.state != Impl::State::Opened) return;
    d.user = user;
    d.password = password;
    d.credentialFlags = flags;
    d.hasCredentials = true;
}

bool RequestComponent::WaitForResponse(long seconds) {
    Impl& d = *d_;
    // Seconds become the overall limit in ms, so 25 gives 25000, and a negative value means no
    // limit. When nothing is pending, the result tells whether the last request ended Done.
    if (d.state == Impl::State::Pending) return d.Perform(seconds < 0 ? -1 : seconds * 1000);
    return d.state == Impl::State::Done;
}

void RequestComponent::Abort() {
    Impl& d = *d_;
    if (d.busy) {
        // Seen at the loop's next check or at the next progress callback.
        d.aborted = true; // the running transfer ends at its next step
        return;
    }
    // Outside a transfer, a Pending request is dropped and every getter returns empty.
    d.ClearResponse();
    d.state = Impl::State::Idle;
}

void RequestComponent::SetTimeouts(long resolve, long connect, long send, long receive) {
    Impl& d = *d_;
    if (d.busy) return;
    // Negative values become 0, whose effect is described at the timeout fields.
    d.resolveMs = std::max(0L, resolve);
    d.connectMs = std::max(0L, connect);
    d.sendMs = std::max(0L, send);
    d.receiveMs = std::max(0L, receive);
}

void RequestComponent::SetClientCertificate(const std::string& name) {
    if (!d_->busy) d_->clientCertificate = name;
}

void RequestComponent::SetAutoLogonPolicy(int policy) {
    d_->autoLogonPolicy = policy;
}

void RequestComponent::SetBodySink(BodySink sink) {
    if (!d_->busy) d_->sink = std::move(sink);
}

void RequestComponent::SetMaxBodyBytes(long long bytes) {
    // Example: 5000000000 is clamped to 1 << 30. A value of 0 makes any body byte an overflow.
    if (!d_->busy) d_->maxBody = std::clamp<curl_off_t>(bytes, 0, kMaxBodyBytes);
}

long long RequestComponent::MaxBodyBytes() {
    // Reports the process-wide ceiling, not the value set by SetMaxBodyBytes.
    return kMaxBodyBytes;
}

void RequestComponent::SetAbortFlag(const std::atomic<int>* flag) {
    if (!d_->busy) d_->abortFlag = flag;
}

TransferOutcome RequestComponent::LastTransfer() const {
    return d_->outcome;
}

void RequestComponent::AbortAllTransfers() {
    // Stays set until AllowTransfers: meanwhile every Perform fails at once as Aborted.
    g_abortAll = true;
}

bool RequestComponent::TransfersAborted() {
    return g_abortAll;
}

void RequestComponent::AllowTransfers() {
    g_abortAll = false;
}

long long RequestComponent::LargestBodyHeld() {
    return g_largestBodyHeld;
}

void RequestComponent::ResetLargestBodyHeld() {
    g_largestBodyHeld = 0;
}

void RequestComponent::UseTestCertificateAuthority(const std::string& pemFile) {
    std::lock_guard<std::mutex> lock(g_caMutex);
    g_testCaFile = pemFile;
    // An empty path turns the override off.
    g_hasTestCa.store(!pemFile.empty(), std::memory_order_release);
}

} // namespace tuji
