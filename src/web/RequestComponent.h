#pragma once

// Our scriptable HTTP request component: one libcurl handle driven through
// the members a script would call ("Open", "Send", "WaitForResponse", ...).
// It knows nothing of the program's defaults; HttpRequest adds those.
//
// One instance per thread, never shared. Every member is quiet: a failure
// leaves the empty result of its kind and the object usable.
//
// Urls and header values are program text (GB18030). The url goes to
// libcurl as UTF-8 with non-ASCII bytes and spaces percent-encoded.
//
// Waiting: on the thread that owns the QCoreApplication the transfer is
// polled in steps of at most 10 ms with pending events processed between
// them; other threads block. A member called while this instance is in
// the middle of a transfer (re-entered from an event) does nothing.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace tuji {

// The value of an "Option": none, a whole number, or a text (or bytes).
using OptionValue = std::variant<std::monostate, long long, std::string>;

// Indices of "Option" that the component acts on.
enum RequestOptionIndex {
    kOptionUserAgent = 0,       // text: the user agent sent when no header sets one
    kOptionUrl = 1,             // read only: the url of the current request
    kOptionEnableRedirects = 6, // 0 = do not follow redirects; followed by default
};

// Why the last transfer gave no complete response.
enum class TransferError {
    None,       // a complete response arrived (whatever its status)
    Timeout,    // a limit ran out: connecting, a stall, or the overall wait
    Connect,    // the host could not be resolved or reached
    Incomplete, // the connection ended before the whole body had come
    TooLarge,   // the body was larger than the limit
    Aborted,    // Abort, the abort flag, or AbortAllTransfers
    SinkFailed, // the body sink refused the bytes (a failed write)
    Other,
};

struct TransferOutcome {
    TransferError error = TransferError::None;
    long status = 0; // the final response's status, also when the body failed
};

// Where a body goes instead of memory. Called with each piece as it arrives
// (decoded, when the server sent it encoded) and the final response's
// status; returning false ends the transfer (TransferError::SinkFailed).
using BodySink = std::function<bool(const char* data, size_t size, long status)>;

class RequestComponent {
public:
    RequestComponent();
    ~RequestComponent();
    RequestComponent(const RequestComponent&) = delete;
    RequestComponent& operator=(const RequestComponent&) = delete;

    // False when libcurl could not give a handle; every member is then inert.
    bool valid() const;

    // Starts a new request. Request headers and credentials belong to one
    // request; timeouts, options and the proxy stay for the next ones.
    void Open(const std::string& method, const std::string& url, bool asynchronous = false);
    void Send();
    void Send(const std::string& body); // sent as the bytes given
    void SetRequestHeader(const std::string& name, const std::string& value);
    std::string GetResponseHeader(const std::string& name);
    std::string GetAllResponseHeaders();
    long Status();
    std::string StatusText();
    std::string ResponseText(); // decoded by the response's charset, UTF-8 when none
    std::string ResponseBody();
    std::string ResponseStream(); // the body bytes
    OptionValue Option(int index);
    void SetOption(int index, const OptionValue& value);
    // setting 2: use `server` ("host:port"), bypassing the hosts of `bypass`
    // (separated by ";" or spaces); 0 (the default): the desktop's own
    // configuration, the variables http_proxy, https_proxy and no_proxy;
    // 1: a direct connection.
    void SetProxy(int setting, const std::string& server = "", const std::string& bypass = "");
    // flags 0: credentials for the server, 1: for the proxy.
    void SetCredentials(const std::string& user, const std::string& password, int flags = 0);
    // Runs an asynchronous request to its end, at most `seconds` (below 0:
    // no limit). True when a response arrived.
    bool WaitForResponse(long seconds);
    void Abort();
    // Milliseconds; 0 = no limit. Resolve and connect bound the connection,
    // send and receive how long the transfer may stall.
    void SetTimeouts(long resolve, long connect, long send, long receive);
    // A PEM file holding the client certificate (and its key).
    void SetClientCertificate(const std::string& name);
    void SetAutoLogonPolicy(int policy); // kept; there is no automatic logon here

    // Streams the body of the following requests into `sink` instead of
    // keeping it (ResponseBody is then empty). An empty sink restores memory.
    void SetBodySink(BodySink sink);
    // The largest body kept (in memory or handed to the sink); a larger one
    // fails with TransferError::TooLarge. At most, and by default, 1 GiB.
    void SetMaxBodyBytes(long long bytes);
    static long long MaxBodyBytes();
    // A flag owned by the caller (a page's stop request): once non-zero, a
    // running transfer ends within one wait step, and none starts.
    void SetAbortFlag(const std::atomic<int>* flag);
    TransferOutcome LastTransfer() const;

    // The window is closing: every running transfer, on every thread, ends
    // at once, and no further one starts until AllowTransfers.
    static void AbortAllTransfers();
    static bool TransfersAborted();
    static void AllowTransfers();

    // Test-only: the largest body any component has held in memory since
    // the last reset, in bytes.
    static long long LargestBodyHeld();
    static void ResetLargestBodyHeld();

    // Test-only: trust the certificate authority of this PEM file instead of
    // the system store, process-wide, so tests can reach a local TLS server
    // with verification on. An empty path restores the system store.
    static void UseTestCertificateAuthority(const std::string& pemFile);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace tuji
