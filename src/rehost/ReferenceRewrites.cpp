/*
 * Applies the rewrites recorded for one article in a single pass over its original bytes. ApplyTo
 * builds a ReferenceAutomaton from every recorded reference, and its Scan notes the longest
 * reference starting at each offset. The walk then replaces text at the scan's places by exact
 * lookup. Elsewhere it replaces only where a match starts a character and StandsAlone. The mutex
 * is held for the whole of ApplyTo, so the automaton's pointers into the map stay valid while it
 * is used.
 */
#include "rehost/ReferenceRewrites.h"

#include "text/Chars.h"
#include "text/Encoding.h"

#include <array>
#include <cctype>
#include <deque>
#include <vector>

namespace tuji {

namespace {

// A keyword automaton over all references at once, so the pass over the
// article stays linear however many references it holds.
class ReferenceAutomaton {
public:
    // Node 0 is the root. Its children live in rootNext_, where 0 means no child, so every byte
    // has an answer from the root and Step can always stop there.
    explicit ReferenceAutomaton(const std::unordered_map<std::string, std::string>& rewrites) {
        nodes_.emplace_back();
        rootNext_.fill(0);
        for (const auto& [reference, address] : rewrites)
            Insert(reference, &address);
        Link();
    }

    // For each start offset, the length of the longest reference found
    // there (0 = none), and what replaces it.
    void Scan(std::string_view text, std::vector<int>& longest,
              std::vector<const std::string*>& replacement) const {
        int state = 0;
        for (size_t j = 0; j < text.size(); ++j) {
            state = Step(state, static_cast<unsigned char>(text[j]));
            // The walk visits the current node if it ends a reference, then each shorter reference
            // ending at j along the output chain. With "a.jpg" and "/a.jpg" both recorded, the "g"
            // reports both, at two different starts.
            for (int t = nodes_[state].replacement ? state : nodes_[state].output; t;
                 t = nodes_[t].output) {
                // A match of depth d ending at byte j starts at j + 1 - d; d = 5 ending at j = 9
                // starts at 5.
                size_t start = j + 1 - static_cast<size_t>(nodes_[t].depth);
                if (nodes_[t].depth > longest[start]) {
                    longest[start] = nodes_[t].depth;
                    replacement[start] = nodes_[t].replacement;
                }
            }
        }
    }

private:
    // A trie node. next holds a non-root node's children as (byte, node) pairs, searched linearly.
    // depth is the length of the prefix the node stands for. replacement points into the rewrites
    // map and is set only where a whole reference ends.
    struct Node {
        std::vector<std::pair<unsigned char, int>> next;
        int fail = 0;
        int output = 0; // nearest node on the fail chain that ends a reference
        int depth = 0;
        const std::string* replacement = nullptr;
    };

    // Gives 0 from the root for a missing byte but -1 elsewhere, so callers test child > 0 for a
    // real child.
    int Child(int node, unsigned char c) const {
        if (node == 0) return rootNext_[c];
        for (const auto& [byte, child] : nodes_[node].next)
            if (byte == c) return child;
        return -1;
    }

    // Follows fail links until a node has a child for c, ending at the root, which gives 0 for a
    // byte no reference starts with.
    int Step(int state, unsigned char c) const {
        for (;;) {
            int child = Child(state, c);
            if (child > 0) return child;
            if (state == 0) return 0;
            state = nodes_[state].fail;
        }
    }

    void Insert(const std::string& reference, const std::string* address) {
        int node = 0;
        for (char ch : reference) {
            auto c = static_cast<unsigned char>(ch);
            int child = Child(node, c);
            if (child <= 0) {
                child = static_cast<int>(nodes_.size());
                Node fresh;
                fresh.depth = nodes_[node].depth + 1;
                nodes_.push_back(std::move(fresh));
                if (node == 0)
                    rootNext_[c] = child;
                else
                    nodes_[node].next.emplace_back(c, child);
            }
            node = child;
        }
        nodes_[node].replacement = address;
    }

    // Breadth-first, so a node's fail target, which is shallower, already has its fail and output
    // set when the node is reached. Root children keep fail 0 and output 0.
    void Link() {
        std::deque<int> queue;
        for (int c = 0; c < 256; ++c)
            if (rootNext_[c] > 0) queue.push_back(rootNext_[c]);
        while (!queue.empty()) {
            int node = queue.front();
            queue.pop_front();
            const std::vector<std::pair<unsigned char, int>> children = nodes_[node].next;
            for (const auto& [c, child] : children) {
                int fail = Step(nodes_[node].fail, c);
                // Keeps a node from failing to itself.
                if (fail == child) fail = 0;
                nodes_[child].fail = fail;
                // output jumps straight to the nearest reference end on the fail chain, so Scan
                // skips nodes that end no reference.
                nodes_[child].output = nodes_[fail].replacement ? fail : nodes_[fail].output;
                queue.push_back(child);
            }
        }
    }

    std::vector<Node> nodes_;
    std::array<int, 256> rootNext_{};
};

// Marks the first byte of each character as CharLength splits the text, so a match beginning on a
// trail byte can be refused.
std::vector<bool> CharacterStarts(std::string_view text) {
    std::vector<bool> starts(text.size(), false);
    for (size_t i = 0; i < text.size(); i += CharLength(text, i))
        starts[i] = true;
    return starts;
}

// Bytes that can be part of an address: a scheme, a host, a path, a query.
// Non-ASCII bytes count too (addresses written with their own characters).
bool IsAddressByte(unsigned char c) {
    if (c >= 0x80 || std::isalnum(c)) return true;
    switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case ':':
    case '/':
    case '?':
    case '#':
    case '@':
    case '!':
    case '$':
    case '&':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case '%':
    case '\\':
        return true;
    default:
        return false;
    }
}

bool StandsAlone(std::string_view text, size_t start, size_t length) {
    if (start > 0 && IsAddressByte(static_cast<unsigned char>(text[start - 1]))) return false;
    size_t end = start + length;
    return end >= text.size() || !IsAddressByte(static_cast<unsigned char>(text[end]));
}

} // namespace

void ReferenceRewrites::Add(std::string reference, std::string newAddress) {
    // An empty reference would make the root a match; a repeated reference replaces the earlier
    // address.
    if (reference.empty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    rewrites_[std::move(reference)] = std::move(newAddress);
}

int ReferenceRewrites::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(rewrites_.size());
}

void ReferenceRewrites::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    rewrites_.clear();
}

std::string ReferenceRewrites::ApplyTo(std::string_view article, const Places& places) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (rewrites_.empty() || article.empty()) return std::string(article);

    std::vector<int> longest(article.size(), 0);
    std::vector<const std::string*> replacement(article.size(), nullptr);
    ReferenceAutomaton(rewrites_).Scan(article, longest, replacement);

    // UTF-8 never has a character start inside another character, so a
    // match there is always whole; double-byte text needs the walk.
    std::vector<bool> starts;
    if (!IsValidUtf8(article)) starts = CharacterStarts(article);

    std::string out;
    out.reserve(article.size());
    size_t i = 0;
    auto place = places.begin();
    // places is walked with one forward iterator, so it must be sorted by offset.
    while (i < article.size()) {
        while (place != places.end() && place->first < i)
            ++place;
        if (place != places.end() && place->first == i) {
            auto found = rewrites_.find(std::string(article.substr(i, place->second)));
            // A place whose reference was never recorded, because its download or save failed,
            // falls through. overlapsPlace then stops any automaton match at or across that place
            // from replacing it.
            if (found != rewrites_.end() && place->second > 0) {
                out += found->second;
                i += place->second;
                continue;
            }
        }
        bool atStart = starts.empty() || starts[i];
        size_t length = static_cast<size_t>(longest[i]);
        // Never across a place of the scan: that reference is the one there.
        bool overlapsPlace = place != places.end() && place->first < i + length;
        if (length > 0 && atStart && !overlapsPlace && StandsAlone(article, i, length)) {
            out += *replacement[i];
            i += length;
        } else {
            out += article[i];
            ++i;
        }
    }
    return out;
}

} // namespace tuji
