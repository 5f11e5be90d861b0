#pragma once

// A server on 127.0.0.1 that answers every connection with exactly the bytes
// it is given, for answers a server library would never send: a body shorter
// than its Content-Length, an encoding nobody asked for, a body made on the
// fly far larger than the test's memory, or one that trickles forever.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tuji::test {

class RawHttpServer {
public:
    struct Answer {
        std::string head;        // status line and headers, ending with the blank line
        std::string body;        // sent right after the head
        long long generated = 0; // then this many bytes of GeneratedBytes
        bool trickle = false;    // then one byte every 50 ms until Stop
        bool holdOpen = false;   // then keep the connection open until Stop
    };

    explicit RawHttpServer(Answer answer);
    ~RawHttpServer(); // Stop
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    bool Started() const { return port_ != 0; }
    std::string Url(const std::string& path) const;
    int Connections() const { return connections_; }
    // Ends every connection and joins the server's threads.
    void Stop();

    // The generated body's bytes [offset, offset + n): a fixed pattern, so a
    // test can hash what it expects without holding it.
    static std::string GeneratedBytes(long long offset, size_t n);

private:
    void Serve(int connection);

    Answer answer_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> workers_;
};

} // namespace tuji::test
