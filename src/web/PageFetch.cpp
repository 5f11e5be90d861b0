// The composite operations of HttpRequest: page fetch, redirect target,
// cookies of the last response.

#include "text/Chars.h"
#include "text/TextOps.h"
#include "web/HttpRequest.h"
#include "web/PageText.h"
#include "web/SystemProxy.h"

#include <QCoreApplication>
#include <cmath>

namespace tuji {

namespace {

constexpr double kTolerance = 0.0000001;
// The wait, in seconds, for an asynchronous fetch whose timeout is below 1.
constexpr long kDefaultWaitSeconds = 120;

// len is the byte length CharLength reports for the character at i. A one-byte character is blank
// when it is a space, tab, CR or LF, a two-byte one only when it is the full-width space, and a
// longer one never.
bool IsBlankAt(std::string_view s, size_t i, size_t len) {
    if (len == 1) return s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n';
    // The full-width space of GBK.
    return len == 2 && static_cast<unsigned char>(s[i]) == 0xA1 &&
           static_cast<unsigned char>(s[i + 1]) == 0xA1;
}

enum class TimeoutRule { LeaveAlone, Defaults, Given };

} // namespace

// Walks whole characters, so no trail byte is mistaken for a space.
std::string TrimFetchAddress(std::string_view s) {
    // begin stays npos until the first non-blank character. end is kept one past the last byte of
    // the latest non-blank character, so trailing blanks fall outside the range.
    size_t begin = std::string::npos, end = 0;
    for (size_t i = 0; i < s.size();) {
        size_t len = CharLength(s, i);
        if (!IsBlankAt(s, i, len)) {
            if (begin == std::string::npos) begin = i;
            end = i + len;
        }
        i += len;
    }
    // Example: "  a\tb \r\n" gives begin 2 and end 5, so "a\tb"; blanks inside stay. An empty or
    // all-blank input returns "".
    return begin == std::string::npos ? std::string() : std::string(s.substr(begin, end - begin));
}

std::string HttpRequest::FetchBytes(const std::string& address, const std::string& postText,
                                    long timeoutSeconds, const std::optional<std::string>& proxy,
                                    bool synchronous, const std::string& postBytes,
                                    const std::string& referer, std::string* cookie,
                                    bool keepCookies, const std::string& contentType,
                                    const std::string& userAgent) {
    // Whole seconds: -1 sets no timeouts at all, and anything below 1 takes the defaults with a
    // 120-second wait. Any other t gives t*1000 ms for sending and receiving and a t-second wait,
    // so 30 gives 30000 ms and 30 s.
    long t = timeoutSeconds;
    return Fetch(address, postText, t == -1, t < 1, t * 1000, t < 1 ? kDefaultWaitSeconds : t,
                 proxy, synchronous, postBytes, referer, cookie, keepCookies, contentType,
                 userAgent);
}

std::string HttpRequest::FetchText(const std::string& address, const std::string& postText,
                                   int encoding, double timeoutSeconds,
                                   const std::optional<std::string>& proxy, bool synchronous,
                                   const std::string& postBytes, const std::string& referer,
                                   std::string* cookie, bool keepCookies,
                                   const std::string& contentType, const std::string& userAgent) {
    double t = timeoutSeconds;
    // Same mapping as FetchBytes, for fractional seconds: 2.5 gives 2500 ms for sending and
    // receiving but, after truncation, a 2-second wait.
    bool leaveAlone = std::fabs(t + 1) < kTolerance;
    bool below1 = t - 1 < -kTolerance;
    std::string body = Fetch(
        address, postText, leaveAlone, below1, below1 ? 0 : static_cast<long>(std::trunc(t * 1000)),
        below1 ? kDefaultWaitSeconds : static_cast<long>(std::trunc(t)), proxy, synchronous,
        postBytes, referer, cookie, keepCookies, contentType, userAgent);
    // Encoding -2 decodes by the charset in the response's Content-Type header, and -1 returns the
    // raw body cut at its first zero byte. Any other value hands the body to DecodePageText as
    // bytes, with that code requested. An exception while decoding yields an empty string.
    try {
        if (encoding == -2) return ResponseText();
        if (encoding == -1) return std::string(TextBeforeZero(body));
        return DecodePageText("", encoding, nullptr, nullptr, body);
    } catch (...) {
        return {};
    }
}

std::string HttpRequest::Fetch(const std::string& address, const std::string& postText,
                               bool noTimeouts, bool defaultTimeouts, long sendReceiveMs,
                               long waitSeconds, const std::optional<std::string>& proxy,
                               bool synchronous, const std::string& postBytes,
                               const std::string& referer, std::string* cookie, bool keepCookies,
                               const std::string& contentType, const std::string& userAgent) {
    auto keep = request_; // see HttpRequest.cpp
    // With no underlying request object, every fetch returns an empty string.
    if (!keep) return {};
    try {
        const std::string trimmed = TrimFetchAddress(address);
        const bool post = !postText.empty() || !postBytes.empty();
        std::string url = trimmed;
        // Any post text or post bytes makes the request a POST. The trimmed address serves as the
        // URL and as the default Referer. A synchronous request is sent at once; otherwise the
        // response is awaited below.
        Open(post ? "POST" : "GET", url, !synchronous);

        SetRequestHeader("Referer", referer.empty() ? trimmed : referer);
        SetRequestHeader("Content-Type", contentType.empty() ? kDefaultContentType : contentType);
        SetRequestHeader("User-Agent", userAgent.empty() ? kDefaultUserAgent : userAgent);

        // A cookie string from the caller wins. Only when it is empty are the cookies kept by an
        // earlier keepCookies fetch sent, and they are then copied back into the caller's string.
        std::string cookieArg = cookie ? *cookie : std::string();
        if (!cookies_.empty() && cookieArg.empty()) {
            cookieArg = cookies_;
            if (cookie) *cookie = cookieArg;
        }
        // "-1" asks for a Cookie header with an empty value.
        if (cookieArg == "-1")
            SetRequestHeader("Cookie", "");
        else if (!cookieArg.empty())
            SetRequestHeader("Cookie", cookieArg);

        // With noTimeouts the object keeps whatever timeouts it already had. The first two values
        // are fixed at 10000; the last two are 120000 and 60000 by default, otherwise
        // sendReceiveMs for both.
        if (!noTimeouts) {
            if (defaultTimeouts)
                SetTimeouts(10000, 10000, 120000, 60000);
            else
                SetTimeouts(10000, 10000, sendReceiveMs, sendReceiveMs);
        }

        // A missing proxy or "-1" leaves the proxy setting unchanged. "IE" takes the system proxy
        // server. An empty server selects setting 0; any other server selects setting 2, with no
        // bypass list.
        if (proxy && *proxy != "-1") {
            std::string server = *proxy == "IE" ? SystemProxyServer() : *proxy;
            if (QCoreApplication::instance()) QCoreApplication::processEvents();
            SetProxy(server.empty() ? 0 : 2, server, "");
        }

        Send(postText, postBytes);
        if (!synchronous) WaitForResponse(waitSeconds);
        // The stored cookies are replaced by this response's cookies, even when it set none.
        if (keepCookies) cookies_ = ResponseCookies();
        return ResponseBody();
    } catch (...) {
        return {};
    }
}

// Asks without following redirects, then restores the switch: a later
// page fetch on this object must follow redirects again.
std::string HttpRequest::RedirectTarget(std::string& address, bool synchronous,
                                        const std::string& referer) {
    auto keep = request_;
    if (!keep) return {};
    try {
        // Redirects are switched off so that the 3xx response itself arrives and its Location
        // header can be read.
        OptionValue before = Option(kOptionEnableRedirects);
        Option(kOptionEnableRedirects, 0LL);
        SetTimeouts(5000, 5000, 10000, 5000);
        Open("GET", address, !synchronous);
        SetRequestHeader("User-Agent", kDefaultUserAgent);
        SetRequestHeader("Accept-Language", kAcceptLanguage);
        SetRequestHeader("Connection", kConnection);
        SetRequestHeader("Accept", kAcceptList);
        SetRequestHeader("Referer", referer.empty() ? TrimFetchAddress(address) : referer);
        Send();
        if (!synchronous) WaitForResponse(25);
        // This is empty when the response carried no Location header, as with a plain 200.
        std::string location = GetResponseHeader("Location");
        Option(kOptionEnableRedirects, before);
        return location;
    } catch (...) {
        return {};
    }
}

// Does the same probe as RedirectTarget, but always synchronously, with no Referer header, by
// calling r's own methods.
std::string HttpRequest::RedirectTargetSimple(const std::string& address) {
    auto r = request_;
    if (!r) return {};
    try {
        OptionValue before = r->Option(kOptionEnableRedirects);
        r->SetOption(kOptionEnableRedirects, 0LL);
        r->SetTimeouts(5000, 5000, 10000, 5000);
        r->Open("GET", address, false);
        r->SetRequestHeader("User-Agent", kDefaultUserAgent);
        r->SetRequestHeader("Accept-Language", kAcceptLanguage);
        r->SetRequestHeader("Connection", kConnection);
        r->SetRequestHeader("Accept", kAcceptList);
        r->Send();
        std::string location = r->GetResponseHeader("Location");
        r->SetOption(kOptionEnableRedirects, before);
        return location;
    } catch (...) {
        return {};
    }
}

// Collects the Set-Cookie lines of the last response, each ended with CRLF; all other header lines
// are dropped.
std::string HttpRequest::SetCookieLines() {
    std::string lines;
    for (const auto& line : SplitText(GetAllResponseHeaders(), "\r\n")) {
        if (StartsWithText(line, "Set-Cookie:")) {
            lines += line;
            lines += "\r\n";
        }
    }
    return lines;
}

std::string HttpRequest::ResponseCookies() {
    // Example: the lines "Set-Cookie: a=1; Path=/" and "Set-Cookie: b=2" become "a=1; Path=/; b=2;
    // ", with the attributes and the trailing separator kept.
    std::string cookies = ReplaceText(SetCookieLines(), "Set-Cookie: ", "");
    return ReplaceText(cookies, "\r\n", "; ");
}

// Takes the first Set-Cookie header that names the cookie, trying "Set-Cookie: " before
// "Set-Cookie:". The value runs to the next semicolon in the header block, so "Set-Cookie: sid=42;
// Path=/" gives "42". With no semicolon after the value, the result is empty.
std::string HttpRequest::CookieValue(const std::string& name) {
    const std::string all = GetAllResponseHeaders();
    auto valueAfter = [&all](const std::string& marker) -> std::string {
        int at = FindText(all, marker);
        if (at < 0) return {};
        int start = at + static_cast<int>(marker.size());
        int end = FindText(all, ";", start);
        if (end < 0) return {};
        return MidText(all, start, end - start);
    };
    std::string value = valueAfter("Set-Cookie: " + name + "=");
    if (value.empty()) value = valueAfter("Set-Cookie:" + name + "=");
    return value;
}

std::string HttpRequest::ClearCookies() {
    // After this, later fetches send only a cookie that the caller passes.
    cookies_.clear();
    return {};
}

} // namespace tuji
