/*
 * Checks, line by line, the address a download would fetch and whether it counts as a web address.
 * Each line goes through Utf8ToTextLenient into the program's text form and back through
 * TextToUtf8Lenient for comparison.
 */
#include "download/AddressList.h"

#include "text/Encoding.h"

#include <gtest/gtest.h>

namespace tuji {
namespace {

TEST(AddressListTest, LinesBecomeTheAddressesAFetchWouldUse) {
    struct Case {
        const char* line;    // UTF-8
        const char* address; // UTF-8; what the worker fetches
        bool fetched;
    };
    const Case cases[] = {
        {"http://h.cn/a.jpg", "http://h.cn/a.jpg", true},
        {"　 HTTPS://h.cn/a.jpg\t　", "HTTPS://h.cn/a.jpg", true},
        {"www.example.com/a.jpg", "http://www.example.com/a.jpg", true},
        {"127.0.0.1:8080/a.jpg", "http://127.0.0.1:8080/a.jpg", true},
        {"localhost:8080/a.jpg", "http://localhost:8080/a.jpg", true},
        {"localhost/a.jpg", "http://localhost/a.jpg", true},
        // A trail byte of a double-byte character is no space.
        {"http://h.cn/猫　", "http://h.cn/猫", true},
        {"", "", false},
        {"　", "", false},
        {"word", "http://word", false},
        {"no address 5", "http://no address 5", false},
        {"ftp://h.cn/a.jpg", "ftp://h.cn/a.jpg", false},
        {"file:///etc/passwd", "file:///etc/passwd", false},
        {"javascript:alert(1)", "javascript:alert(1)", false},
        {"data:image/png;base64,AA", "data:image/png;base64,AA", false},
        {"//h.cn/a.jpg", "http:////h.cn/a.jpg", false},
        {"http://", "http://", false},
        {"http:///a.jpg", "http:///a.jpg", false},
    };
    for (const Case& c : cases) {
        std::string address = AddressOfLine(Utf8ToTextLenient(c.line));
        EXPECT_EQ(TextToUtf8Lenient(address), c.address) << c.line;
        EXPECT_EQ(IsWebAddress(address), c.fetched) << c.line;
    }
}

} // namespace
} // namespace tuji
