#pragma once

// Finding the image references of an article the way a browser's HTML
// reader finds them, without changing a byte.
//
// An image tag is "<img" followed by a blank, "/" or ">"; it may run over
// any number of lines and ends at the first ">" outside a quoted value, so
// a reference never reaches into the next tag. Attribute values are quoted
// with " or ', or unquoted up to a blank or ">". References come from src,
// the lazy-loading attributes data-src, data-original and data-lazy-src,
// and every candidate of srcset and data-srcset. Comments, scripts and
// style sheets hold no tags, as in a browser.

#include "rehost/ArticleCharset.h"

#include <string>
#include <string_view>
#include <vector>

namespace tuji {

struct FoundReference {
    size_t offset = 0;     // where asWritten starts in the article
    std::string asWritten; // the bytes as they stand: what gets rewritten
    std::string address;   // entities decoded, without the blanks and line breaks
                           // around it: what gets resolved and fetched
};

// In article order.
std::vector<FoundReference> FindImageReferences(std::string_view article,
                                                const ArticleCharset& charset);

// Character references (&amp; &#38; &#x26; &quot; &lt; &gt; &apos;)
// decoded; a numeric one outside ASCII becomes the character in the
// article's encoding, or stays as written when it has no form there.
std::string DecodeEntities(std::string_view value, const ArticleCharset& charset);

} // namespace tuji
