/*
 * Runs a loopback TCP server whose acceptor thread hands each connection to a worker thread
 * running Serve, which reads to the end of the request head and then writes the configured Answer.
 * stopping_ is the one flag that ends the accept loop, the read loop and every send and wait loop.
 * Stop sets it, joins the acceptor before the workers so none is added after the swap, then closes
 * the listener.
 */
#include "support/RawHttpServer.h"

#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tuji::test {

RawHttpServer::RawHttpServer(Answer answer) : answer_(std::move(answer)) {
    // The zeroed sin_port asks the kernel for a free port, which getsockname reads back; if any
    // step fails port_ stays 0, Started() is false and no thread starts.
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listener_, 64) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return;
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] {
        while (!stopping_) {
            pollfd p{listener_, POLLIN, 0};
            // A 20 ms wait keeps stopping_ checked often.
            if (poll(&p, 1, 20) <= 0) continue;
            int c = accept(listener_, nullptr, nullptr);
            if (c < 0) continue;
            ++connections_;
            // Guards workers_ against the swap in Stop.
            std::lock_guard<std::mutex> lock(mutex_);
            workers_.emplace_back([this, c] { Serve(c); });
        }
    });
}

RawHttpServer::~RawHttpServer() {
    Stop();
}

void RawHttpServer::Stop() {
    stopping_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& t : workers)
        t.join();
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
}

std::string RawHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string RawHttpServer::GeneratedBytes(long long offset, size_t n) {
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        unsigned long long k = static_cast<unsigned long long>(offset) + i;
        // Each byte depends only on its absolute offset, so pieces of any size join into the same
        // stream.
        out[i] = static_cast<char>((k * 2654435761u >> 13) & 0xFF);
    }
    return out;
}

void RawHttpServer::Serve(int c) {
    std::string request;
    char buf[4096];
    // Reads until the blank line ends the head, the peer closes or fails, or Stop is called;
    // whatever was read is not parsed.
    while (request.find("\r\n\r\n") == std::string::npos && !stopping_) {
        pollfd q{c, POLLIN, 0};
        if (poll(&q, 1, 50) <= 0) continue;
        ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
    }
    auto sendAll = [&](const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size() && !stopping_) {
            // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
            ssize_t n = send(c, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return done == bytes.size();
    };
    bool ok = sendAll(answer_.head + answer_.body);
    constexpr size_t kPiece = 256 * 1024;
    // Sent in 256 KiB pieces, so a body of any length never sits whole in memory.
    for (long long sent = 0; ok && sent < answer_.generated;) {
        size_t n = static_cast<size_t>(std::min<long long>(kPiece, answer_.generated - sent));
        ok = sendAll(GeneratedBytes(sent, n));
        sent += static_cast<long long>(n);
    }
    while (ok && answer_.trickle && !stopping_) {
        ok = sendAll("x");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    while (ok && answer_.holdOpen && !stopping_)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    close(c);
}

} // namespace tuji::test
