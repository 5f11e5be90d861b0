/*
 * Turns the batch page's pasted text into lines, each line into the address a worker fetches, and
 * decides whether such an address may be fetched at all. AddressOfLine adds the http prefix only
 * when NamesScheme finds no scheme, and IsWebAddress then rejects anything but http or https with
 * a plausible host.
 */
#include "download/AddressList.h"

#include "text/TextOps.h"
#include "web/HttpRequest.h"

namespace tuji {

namespace {

bool IsSchemeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

// "ftp://…", "mailto:…", "data:…" name a scheme; "host:8080/…" does not.
bool NamesScheme(std::string_view address) {
    size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    char first = address[0];
    // A scheme starts with a letter and holds only letters, digits, "+", "-" and "." up to the
    // first colon.
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) return false;
    for (size_t i = 1; i < colon; ++i)
        if (!IsSchemeChar(address[i])) return false;
    if (address.substr(colon, 3) == "://") return true;
    // Without "://", a colon names a scheme unless a digit follows it: "mailto:a" and "data:" do,
    // "host:8080/x" is a host with a port.
    return colon + 1 >= address.size() || address[colon + 1] < '0' || address[colon + 1] > '9';
}

} // namespace

std::vector<std::string> SplitAddressList(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // When the text ends with a line break, start reaches the end and the loop stops, so no
        // empty last entry is added.
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        // Only a CR right before the LF is dropped: "a\r\n\r\nb" gives "a", "" and "b".
        size_t lineEnd = (end > start && text[end - 1] == '\r') ? end - 1 : end;
        lines.emplace_back(text.substr(start, lineEnd - start));
        start = end + 1;
    }
    return lines;
}

std::string AddressOfLine(std::string_view line) {
    std::string address = TrimFetchAddress(line);
    if (address.empty() || NamesScheme(address)) return address;
    return kUrlPrefix + address;
}

bool IsWebAddress(std::string_view address) {
    size_t hostStart = 0;
    if (StartsWithText(address, "http://", Case::Ignore)) {
        hostStart = 7;
    } else if (StartsWithText(address, "https://", Case::Ignore)) {
        hostStart = 8;
    } else {
        return false;
    }
    std::string_view rest = address.substr(hostStart);
    size_t hostEnd = rest.find_first_of("/?#\\");
    std::string_view host = rest.substr(0, hostEnd);
    if (size_t at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
    // "http:///x", "http://?x" and the like name no host.
    if (host.empty()) return false;
    return host.find('.') != std::string_view::npos || host.find(':') != std::string_view::npos ||
           host[0] == '[' || LowerAscii(host) == "localhost";
}

} // namespace tuji
