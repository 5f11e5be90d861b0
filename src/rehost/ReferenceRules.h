#pragma once

// How an image reference captured from an article becomes a download
// address. References are raw article bytes: UTF-8 in most articles today,
// GBK or another double-byte encoding in older ones.

#include "rehost/ArticleCharset.h"

#include <optional>
#include <string>
#include <string_view>

namespace tuji {

// The reference without leading and trailing blanks: the ASCII space and
// the full-width space (A1 A1 in GBK, E3 80 80 in UTF-8). Tabs and line
// breaks are not blanks.
std::string TrimBlanks(std::string_view reference);

enum class ReferenceKind {
    Absolute,         // "http://…" or "https://…", fetched as it stands
    ProtocolRelative, // "//host/…", fetched over the old domain's scheme (http by default)
    OtherScheme,      // "data:…", "javascript:…" and the like: never fetched
    Relative,         // everything else, resolved against the old domain
};

ReferenceKind KindOfReference(std::string_view trimmed);

// A domain as the user types it into 相对旧域 or 相对新域: a bare host
// ("old.com", "127.0.0.1:8080") or one with "http://" or "https://"; a
// trailing "/" is dropped. An empty host means no domain.
struct SiteDomain {
    std::string scheme = "http";
    std::string host;
    // scheme + "://" + host
    std::string Origin() const { return scheme + "://" + host; }
};
SiteDomain ParseSiteDomain(std::string_view typed);

// The address to fetch, or nothing when the reference cannot be resolved:
// an empty reference, another scheme, or a relative one without an old
// domain.
std::optional<std::string> DownloadAddress(std::string_view trimmed, std::string_view oldDomain);

// The address as handed to the web layer: bytes outside printable ASCII are
// percent-encoded. A GBK article's address is first converted to UTF-8, as
// a browser sends a path; a UTF-8 article's and any other article's are
// encoded as their own bytes (a Latin-1 "é" is sent as %E9).
std::string AddressForFetch(std::string_view downloadAddress, const ArticleCharset& charset);

// The address as shown in the queue and the failure list (UTF-8).
std::string AddressForDisplay(std::string_view downloadAddress, const ArticleCharset& charset);

} // namespace tuji
