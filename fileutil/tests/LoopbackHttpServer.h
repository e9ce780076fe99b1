// A small HTTP server on 127.0.0.1 for download tests: one thread accepts,
// one thread serves each connection (one request, then the connection closes).
// Routes write their whole response themselves, so a test can send exactly
// the bytes it wants (no length, a body cut short, a body that never ends).
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pvtest
{
class LoopbackHttpServer
{
public:
    struct Request
    {
        std::string method;
        std::string path;  // with its query
        std::string head;  // the request line and headers as received
    };
    using Handler = std::function<void(int fd, const Request& request)>;

    LoopbackHttpServer()
    {
        mListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof(a);
        if (mListen < 0 || bind(mListen, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
            listen(mListen, 16) != 0 || getsockname(mListen, reinterpret_cast<sockaddr*>(&a), &len) != 0 ||
            pipe2(mWake, O_CLOEXEC) != 0)
            throw std::runtime_error("loopback server could not start");
        mPort = ntohs(a.sin_port);
        mAcceptThread = std::thread([this] { AcceptLoop(); });
    }

    ~LoopbackHttpServer()
    {
        mStopping = true;
        (void)!write(mWake[1], "x", 1);
        mAcceptThread.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> g(mLock);
            workers.swap(mWorkers);
        }
        for (auto& w : workers)
            w.join();
        close(mListen);
        close(mWake[0]);
        close(mWake[1]);
    }

    void route(const std::string& path, Handler handler)
    {
        std::lock_guard<std::mutex> g(mLock);
        mRoutes[path] = std::move(handler);
    }

    int port() const { return mPort; }
    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(mPort) + path;
    }
    int connections() const { return mConnections.load(); }

    static bool sendAll(int fd, std::string_view data)
    {
        while (!data.empty())
        {
            ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    // A complete response; withLength false leaves Content-Length out (the body
    // then ends when the connection closes).
    static std::string response(int code, const std::string& body, bool withLength = true,
                                const std::string& extraHeaders = {})
    {
        std::string r = "HTTP/1.1 " + std::to_string(code) + " Status\r\nConnection: close\r\n" + extraHeaders;
        if (withLength)
            r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        return r + "\r\n" + body;
    }

    // Blocks until the peer closes the connection (true) or limitMs passes (false).
    // The limit only bounds a broken test; it is never the expected way out.
    static bool waitForPeerClose(int fd, int limitMs)
    {
        pollfd p{fd, POLLIN | POLLRDHUP, 0};
        char buffer[4096];
        for (;;)
        {
            int r = poll(&p, 1, limitMs);
            if (r == 0)
                return false;
            if (r < 0)
                return true;
            ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0)
                return true;
        }
    }

private:
    void AcceptLoop()
    {
        pollfd p[2] = {{mListen, POLLIN, 0}, {mWake[0], POLLIN, 0}};
        while (!mStopping)
        {
            if (poll(p, 2, -1) < 0)
                continue;
            if (p[1].revents)
                break;
            int fd = accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++mConnections;
            std::lock_guard<std::mutex> g(mLock);
            mWorkers.emplace_back([this, fd] { Serve(fd); });
        }
    }

    void Serve(int fd)
    {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536)
        {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20000) <= 0)
                break;
            ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            head.append(buffer, static_cast<size_t>(n));
        }
        Request request;
        request.head = head;
        size_t sp1 = head.find(' ');
        size_t sp2 = sp1 == std::string::npos ? sp1 : head.find(' ', sp1 + 1);
        if (sp2 != std::string::npos)
        {
            request.method = head.substr(0, sp1);
            request.path = head.substr(sp1 + 1, sp2 - sp1 - 1);
        }
        Handler handler;
        {
            std::lock_guard<std::mutex> g(mLock);
            std::string key = request.path.substr(0, request.path.find('?'));
            auto it = mRoutes.find(key);
            if (it != mRoutes.end())
                handler = it->second;
        }
        if (handler)
            handler(fd, request);
        else if (!request.method.empty())
            sendAll(fd, response(404, "no such route"));
        shutdown(fd, SHUT_WR);
        close(fd);
    }

    int mListen = -1;
    int mWake[2] = {-1, -1};
    int mPort = 0;
    std::atomic<bool> mStopping{false};
    std::atomic<int> mConnections{0};
    std::thread mAcceptThread;
    std::mutex mLock;
    std::vector<std::thread> mWorkers;
    std::map<std::string, Handler> mRoutes;
};
}
