#pragma once

// Helpers shared by the fuzz targets: the same code runs under libFuzzer and
// under the replay driver of the ordinary build.
//
// An input that feeds several arguments is one flags byte followed by fields
// separated by a zero byte; the last field takes the rest, zero bytes and
// all. Seeds stay easy to write by hand: printf 'F pattern\0subject'.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace tuji::fuzz {

struct FuzzInput {
    unsigned char flags = 0;
    std::vector<std::string_view> fields;

    // The field, or empty text when the input has fewer.
    std::string_view Field(size_t i) const {
        return i < fields.size() ? fields[i] : std::string_view();
    }
    bool Flag(int bit) const { return (flags >> bit) & 1; }
};

// Splits into at most `maxFields` fields after the flags byte.
inline FuzzInput SplitInput(const uint8_t* data, size_t size, size_t maxFields) {
    FuzzInput in;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    if (rest.empty()) return in;
    in.flags = static_cast<unsigned char>(rest[0]);
    rest.remove_prefix(1);
    while (maxFields > 0) {
        size_t end = maxFields == 1 ? std::string_view::npos : rest.find('\0');
        if (end == std::string_view::npos) {
            in.fields.push_back(rest);
            break;
        }
        in.fields.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
        --maxFields;
    }
    return in;
}

// A property the code promises was broken: reported like a crash, so
// libFuzzer saves the input and the replay test fails on it.
[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stderr, "fuzz: broken promise: %s\n", what);
    std::abort();
}

#define TUJI_FUZZ_CHECK(cond)                                                                      \
    do {                                                                                           \
        if (!(cond)) ::tuji::fuzz::Broken(#cond);                                                  \
    } while (0)

} // namespace tuji::fuzz
