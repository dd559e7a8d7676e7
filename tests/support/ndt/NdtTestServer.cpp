#include "tests/support/ndt/NdtTestServer.h"

#include "speedtest/engine/NdtFrame.h"
#include "speedtest/engine/TarvikTcpNet.h"


#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace quovan {

namespace {

double nowSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// address: an IPv4 text of 127.0.0.0/8 (default 127.0.0.1); *port 0 picks a free port.
int listenOnLoopback(int* port, bool ipv6 = false, const QByteArray& ipv4 = QByteArray(), int backlog = 8)
{
    const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_storage storage{};
    socklen_t len = 0;
    if (ipv6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        len = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&storage);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a->sin_port = htons(quint16(*port));
        if (!ipv4.isEmpty() && (::inet_pton(AF_INET, ipv4.constData(), &a->sin_addr) != 1 || (ntohl(a->sin_addr.s_addr) >> 24) != 127)) {
            ::close(fd);
            return -1;
        }
        len = sizeof *a;
    }
    auto* address = reinterpret_cast<sockaddr*>(&storage);
    if (::bind(fd, address, len) != 0 || ::listen(fd, backlog) != 0 || ::getsockname(fd, address, &len) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ipv6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port)
                 : ntohs(reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    return fd;
}

void closeFd(int& fd)
{
    if (fd != -1) {
        ::close(fd);
        fd = -1;
    }
}

void resetFd(int& fd)
{
    if (fd != -1) {
        const linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        closeFd(fd);
    }
}

// One control session and its test connections.
class Session {
public:
    Session(const NdtServerScript& script, const std::atomic<bool>& stop, NdtSessionLog& log,
            std::mutex& mutex, std::condition_variable& changed, int control)
        : script_(script), stop_(stop), log_(log), mutex_(mutex), changed_(changed), control_(control)
    {
    }
    ~Session()
    {
        closeFd(test_);
        closeFd(listen_);
        closeFd(control_);
    }

    void run();

private:
    enum class Go { Normal, Replaced, End };

    void event(const QString& what)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.events << what;
        changed_.notify_all();
    }
    const NdtFault* faultAt(NdtStep step, int test) const
    {
        for (const NdtFault& f : script_.faults)
            if (f.step == step && (f.test == 0 || test == 0 || f.test == test))
                return &f;
        return nullptr;
    }
    Go before(NdtStep step, int test = 0);
    bool wait(int fd, short events, double seconds);
    bool sendBytes(int fd, const QByteArray& bytes, double perByteSeconds = 0);
    bool sendMessage(int type, const QByteArray& payload);
    bool pause(double seconds);
    void endlessQueue(const QByteArray& value);
    bool readBytes(int fd, char* out, size_t n, double seconds);
    bool readMessage(int* type, QByteArray* payload, double seconds = 10.0);
    void waitClientGone();
    bool runTest(int test);
    bool download(NdtFaultAction action, double* seconds);
    bool upload(bool stall, double* seconds);

    const NdtServerScript& script_;
    const std::atomic<bool>& stop_;
    NdtSessionLog& log_;
    std::mutex& mutex_;
    std::condition_variable& changed_;
    int control_;
    int listen_ = -1;
    int test_ = -1;
    double perByte_ = 0; // the pace of the step's message, one byte at a time
};

constexpr double kSplitPace = 0.002;

bool Session::wait(int fd, short events, double seconds)
{
    const double deadline = nowSeconds() + seconds;
    while (!stop_) {
        const double left = deadline - nowSeconds();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, int(std::min(left, 0.05) * 1000) + 1);
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
    return false;
}

bool Session::pause(double seconds)
{
    const double until = nowSeconds() + seconds;
    while (!stop_) {
        const double left = until - nowSeconds();
        if (left <= 0)
            return true;
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(left, 0.05)));
    }
    return false;
}

bool Session::sendBytes(int fd, const QByteArray& bytes, double perByteSeconds)
{
    if (perByteSeconds > 0) {
        for (char c : bytes) {
            if (::send(fd, &c, 1, MSG_NOSIGNAL) != 1 || !pause(perByteSeconds))
                return false;
        }
        return true;
    }
    const char* p = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left && !stop_) {
        const ssize_t n = ::send(fd, p, left, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= size_t(n);
    }
    return left == 0;
}

bool Session::sendMessage(int type, const QByteArray& payload)
{
    return sendBytes(control_, NdtTestServer::frame(type, payload), perByte_);
}

bool Session::readBytes(int fd, char* out, size_t n, double seconds)
{
    size_t got = 0;
    const double deadline = nowSeconds() + seconds;
    while (got < n) {
        if (!wait(fd, POLLIN, deadline - nowSeconds()))
            return false;
        const ssize_t r = ::recv(fd, out + got, n - got, 0);
        if (r <= 0)
            return false;
        got += size_t(r);
    }
    return true;
}

bool Session::readMessage(int* type, QByteArray* payload, double seconds)
{
    unsigned char header[NdtHeaderSize];
    if (!readBytes(control_, reinterpret_cast<char*>(header), sizeof header, seconds))
        return false;
    const NdtHeader h = ndtParseHeader(header);
    QByteArray body(h.length, '\0');
    if (h.length && !readBytes(control_, body.data(), h.length, seconds))
        return false;
    *type = h.type;
    *payload = body;
    return true;
}

void Session::waitClientGone()
{
    char sink[4096];
    const double deadline = nowSeconds() + 30.0;
    while (!stop_ && nowSeconds() < deadline) {
        if (!wait(control_, POLLIN, 0.1))
            continue;
        if (::recv(control_, sink, sizeof sink, 0) <= 0)
            return;
    }
}

Session::Go Session::before(NdtStep step, int test)
{
    perByte_ = 0;
    const NdtFault* f = faultAt(step, test);
    if (!f)
        return Go::Normal;
    switch (f->action) {
    case NdtFaultAction::CloseControl:
        closeFd(test_);
        closeFd(listen_);
        closeFd(control_);
        event("closed");
        return Go::End;
    case NdtFaultAction::Reset:
        // A pause first, so that a reset right after accept cannot overtake
        // the client's own view of its finished connect.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        resetFd(test_);
        closeFd(listen_);
        resetFd(control_);
        event("reset");
        return Go::End;
    case NdtFaultAction::Silent:
        event("silent");
        waitClientGone();
        return Go::End;
    case NdtFaultAction::Raw:
        sendBytes(control_, f->bytes, false);
        event("raw");
        waitClientGone();
        return Go::End;
    case NdtFaultAction::Replace:
        sendBytes(control_, f->bytes, false);
        return Go::Replaced;
    case NdtFaultAction::Split:
        perByte_ = kSplitPace;
        return Go::Normal;
    case NdtFaultAction::Trickle:
        if (step != NdtStep::Stream)
            perByte_ = script_.trickleSeconds;
        return Go::Normal;
    case NdtFaultAction::Endless:
        if (step == NdtStep::Queue) {
            endlessQueue(f->bytes);
            return Go::End;
        }
        return Go::Normal;
    case NdtFaultAction::Stall:
        return Go::Normal; // the stream looks for it itself
    }
    return Go::Normal;
}

void Session::endlessQueue(const QByteArray& value)
{
    event("endless queue");
    // Until the client gives up (or a minute, should it never).
    const double cap = nowSeconds() + 60.0;
    while (!stop_ && nowSeconds() < cap) {
        if (!sendMessage(NdtSrvQueue, value))
            return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++log_.queueMessages;
        }
        if (value.toInt() == NdtQueueHeartbeat) {
            int type = 0;
            QByteArray payload;
            if (!readMessage(&type, &payload, 10.0) || type != NdtMsgWaiting)
                return;
        }
        if (!pause(script_.trickleSeconds))
            return;
    }
}

void Session::run()
{
    // Login: MSG_LOGIN with the test bits (the only login the client sends).
    if (before(NdtStep::Login) == Go::End)
        return;
    int type = 0;
    QByteArray payload;
    if (!readMessage(&type, &payload))
        return;
    int tests = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.loginType = type;
        log_.loginPayload = payload;
    }
    if (type == NdtMsgLogin && payload.size() >= 1) {
        tests = static_cast<unsigned char>(payload[0]);
    } else {
        event("bad login");
        return;
    }
    event("login");

    // The kickoff goes out raw, whatever the login.
    Go go = before(NdtStep::Kickoff);
    if (go == Go::End)
        return;
    if (go == Go::Normal && !sendBytes(control_, script_.kickoff, perByte_))
        return;
    event("kickoff");

    for (const QString& value : script_.queue) {
        go = before(NdtStep::Queue);
        if (go == Go::End)
            return;
        if (go == Go::Normal && !sendMessage(NdtSrvQueue, value.toLatin1()))
            return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++log_.queueMessages;
        }
        event("queue " + value);
        if (value.toInt() == NdtQueueHeartbeat) {
            if (!readMessage(&type, &payload) || type != NdtMsgWaiting)
                return;
            std::lock_guard<std::mutex> lock(mutex_);
            log_.waitingPayloads << payload;
        }
    }

    go = before(NdtStep::Version);
    if (go == Go::End)
        return;
    if (go == Go::Normal && !sendMessage(NdtMsgLogin, script_.version))
        return;
    event("version");

    QByteArray list;
    if (script_.testList) {
        list = *script_.testList;
    } else {
        if (tests & NdtTestUpload)
            list += "2 ";
        if (tests & NdtTestDownload)
            list += "4 ";
    }
    go = before(NdtStep::TestList);
    if (go == Go::End)
        return;
    if (go == Go::Normal && !sendMessage(NdtMsgLogin, list))
        return;
    event("list");

    std::vector<int> order;
    if (script_.runOrder) {
        order = *script_.runOrder;
    } else {
        for (const QByteArray& token : list.split(' '))
            if (token == "2" || token == "4")
                order.push_back(token.toInt());
    }
    for (int test : order)
        if (!runTest(test))
            return;

    go = before(NdtStep::Results);
    if (go == Go::End)
        return;
    if (go == Go::Normal) {
        // The client reads none of this; it may already have gone.
        sendMessage(NdtMsgResults, "c2sspd: 0\ns2cspd: 0\n");
        sendMessage(NdtMsgResults, "avgrtt: 0.05\n");
        sendMessage(NdtMsgLogout, {});
    }
    event("logout");
    char sink[256];
    while (wait(control_, POLLIN, 5.0)) {
        if (::recv(control_, sink, sizeof sink, 0) <= 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            log_.clientClosedControl = true;
            break;
        }
    }
}

bool Session::runTest(int test)
{
    const QString name = QString::number(test);
    Go go = before(NdtStep::Prepare, test);
    if (go == Go::End)
        return false;
    int port = 0;
    listen_ = listenOnLoopback(&port, false, script_.address);
    if (listen_ < 0)
        return false;
    if (go == Go::Normal && !sendMessage(NdtTestPrepare, QByteArray::number(port)))
        return false;
    event("prepare " + name);

    // Wait for the test connection, or for the client to give up on the session.
    const double deadline = nowSeconds() + 10.0;
    for (;;) {
        if (stop_ || nowSeconds() > deadline)
            return false;
        pollfd p[2] = {{listen_, POLLIN, 0}, {control_, POLLRDHUP, 0}};
        if (::poll(p, 2, 50) <= 0)
            continue;
        if (p[1].revents & (POLLRDHUP | POLLHUP | POLLERR))
            return false;
        if (p[0].revents & POLLIN)
            break;
    }
    test_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    closeFd(listen_);
    if (test_ < 0)
        return false;
    const timeval tv{1, 0};
    ::setsockopt(test_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);

    go = before(NdtStep::Start, test);
    if (go == Go::End)
        return false;
    if (go == Go::Normal && !sendMessage(NdtTestStart, {}))
        return false;
    event("start " + name);

    go = before(NdtStep::Stream, test);
    if (go == Go::End)
        return false;
    const NdtFault* streamFault = faultAt(NdtStep::Stream, test);
    const NdtFaultAction streamAction = streamFault ? streamFault->action : NdtFaultAction::Replace;
    const bool stalled = streamAction == NdtFaultAction::Stall;
    double seconds = 0;
    const bool streamed = test == NdtTestDownload ? download(streamAction, &seconds) : upload(stalled, &seconds);
    closeFd(test_);
    if (!streamed)
        return false;
    event("stream " + name);

    int64_t bytes = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        bytes = test == NdtTestDownload ? log_.downloadBytes : log_.uploadBytes;
    }
    const double kbps = seconds > 0 ? double(bytes) * 8 / 1000 / seconds : 0;
    char text[96];
    if (test == NdtTestDownload)
        std::snprintf(text, sizeof text, "%0.0f 0 %lld", kbps, static_cast<long long>(bytes));
    else
        std::snprintf(text, sizeof text, "%0.0f", kbps);
    go = before(NdtStep::ServerResult, test);
    if (go == Go::End)
        return false;
    if (go == Go::Normal && !sendMessage(NdtTestMsg, text))
        return false;
    event("result " + name);

    if (test == NdtTestDownload) {
        auto sendVariables = [&] {
            go = before(NdtStep::Variables, test);
            if (go == Go::End)
                return false;
            if (go == Go::Normal)
                for (const QString& v : script_.variables)
                    if (!sendMessage(NdtTestMsg, (v + "\n").toLatin1()))
                        return false;
            event("variables");
            return true;
        };
        auto readRate = [&] {
            go = before(NdtStep::ClientRate, test);
            if (go == Go::End)
                return false;
            int type = 0;
            QByteArray payload;
            if (!readMessage(&type, &payload) || type != NdtTestMsg)
                return false;
            std::lock_guard<std::mutex> lock(mutex_);
            log_.clientRate = payload;
            log_.events << "client rate";
            changed_.notify_all();
            return true;
        };
        if (script_.variablesBeforeClientRate ? !(sendVariables() && readRate())
                                              : !(readRate() && sendVariables()))
            return false;
    }

    go = before(NdtStep::Finalize, test);
    if (go == Go::End)
        return false;
    if (go == Go::Normal && !sendMessage(NdtTestFinalize, {}))
        return false;
    event("finalize " + name);
    return true;
}

bool Session::download(NdtFaultAction action, double* seconds)
{
    static const QByteArray block = [] {
        QByteArray b(int(NdtUploadBlockSize), '\0');
        for (int i = 0; i < b.size(); ++i)
            b[i] = char('A' + i % 26);
        return b;
    }();
    const double start = nowSeconds();
    if (action == NdtFaultAction::Stall) {
        event("stalled");
        waitClientGone();
        *seconds = nowSeconds() - start;
        return false;
    }
    // A stream without end goes on until the client closes it (or a minute).
    const bool endless = action == NdtFaultAction::Endless || action == NdtFaultAction::Trickle;
    const bool trickle = action == NdtFaultAction::Trickle;
    int64_t sent = 0;
    const double cap = start + (endless ? 60.0 : script_.downloadSeconds + 20.0);
    for (;;) {
        const double now = nowSeconds();
        if (stop_ || now > cap)
            break;
        if (!endless && now - start >= script_.downloadSeconds && sent >= script_.downloadMinBytes)
            break;
        const ssize_t n = ::send(test_, block.constData(), trickle ? 1 : size_t(block.size()), MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            log_.downloadCutByClient = true;
            break;
        }
        sent += n;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            log_.downloadBytes = sent;
        }
        if (trickle && !pause(script_.trickleSeconds))
            break;
    }
    *seconds = nowSeconds() - start;
    std::lock_guard<std::mutex> lock(mutex_);
    log_.downloadBytes = sent;
    return true;
}

bool Session::upload(bool stall, double* seconds)
{
    const double start = nowSeconds();
    if (stall && script_.stallSeconds > 0) {
        event("stalled");
        if (!pause(script_.stallSeconds))
            return false;
        stall = false;
    }
    if (stall) {
        // Read nothing: the client's writes back up until it gives up and closes.
        event("stalled");
        while (!stop_ && nowSeconds() - start < 30.0) {
            pollfd p[2] = {{test_, POLLRDHUP, 0}, {control_, POLLRDHUP, 0}};
            if (::poll(p, 2, 50) <= 0)
                continue;
            if (p[1].revents & (POLLRDHUP | POLLHUP | POLLERR))
                return false;
            if (p[0].revents & (POLLRDHUP | POLLHUP | POLLERR))
                break;
        }
        *seconds = nowSeconds() - start;
        return true;
    }
    std::vector<char> buffer(1 << 16);
    QByteArray head;
    int64_t received = 0;
    bool periodic = true;
    const size_t period = NdtUploadBlockSize;
    while (!stop_ && nowSeconds() - start < script_.uploadSeconds) {
        if (!wait(test_, POLLIN, std::min(0.2, script_.uploadSeconds)))
            continue;
        const ssize_t n = ::recv(test_, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the client ended its stream
        size_t used = 0;
        if (!script_.checkUploadPattern) {
            received += n;
            continue;
        }
        if (head.size() < qsizetype(period)) {
            used = std::min(size_t(n), period - size_t(head.size()));
            head.append(buffer.data(), qsizetype(used));
        }
        // Everything after the first block must repeat it.
        for (size_t i = used; periodic && i < size_t(n);) {
            const size_t at = size_t(received + int64_t(i)) % period;
            const size_t len = std::min(size_t(n) - i, period - at);
            if (std::memcmp(buffer.data() + i, head.constData() + at, len) != 0)
                periodic = false;
            i += len;
        }
        received += n;
    }
    *seconds = nowSeconds() - start;
    std::lock_guard<std::mutex> lock(mutex_);
    log_.uploadBytes = received;
    log_.uploadHead = head;
    log_.uploadPeriodic = periodic;
    return true;
}

} // namespace

HangingPort::HangingPort()
{
    listener_ = listenOnLoopback(&port_, false, QByteArray(), 0);
    // The one place of the queue is taken by a connection never accepted.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port_));
    filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::connect(filler_, reinterpret_cast<sockaddr*>(&a), sizeof a);
}

HangingPort::~HangingPort()
{
    closeFd(filler_);
    closeFd(listener_);
}

QByteArray NdtTestServer::frame(int type, const QByteArray& payload)
{
    // Built by hand rather than with the client's builder, so that scripts
    // can announce any length, also one the payload does not have.
    QByteArray out;
    out.append(char(type));
    out.append(char((payload.size() >> 8) & 0xFF));
    out.append(char(payload.size() & 0xFF));
    out.append(payload);
    return out;
}

NdtTestServer::NdtTestServer(NdtServerScript script)
    : script_(std::move(script))
{
    port_ = script_.controlPort;
    listenFd_ = listenOnLoopback(&port_, script_.controlOnIpv6, script_.address);
    if (listenFd_ != -1)
        thread_ = std::thread([this] { run(); });
}

NdtTestServer::~NdtTestServer()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    closeFd(listenFd_);
}

void NdtTestServer::run()
{
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int control = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (control < 0)
            continue;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            current_ = NdtSessionLog{};
        }
        {
            Session session(script_, stop_, current_, mutex_, changed_, control);
            session.run();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        current_.finished = true;
        done_.push_back(current_);
        changed_.notify_all();
    }
}

std::optional<NdtSessionLog> NdtTestServer::waitForSession(double timeoutSeconds)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [this] { return !done_.empty(); }))
        return std::nullopt;
    NdtSessionLog log = done_.front();
    done_.erase(done_.begin());
    return log;
}

bool NdtTestServer::waitForEvent(const QString& event, double timeoutSeconds)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] {
        if (current_.events.contains(event))
            return true;
        for (const NdtSessionLog& log : done_)
            if (log.events.contains(event))
                return true;
        return false;
    });
}

} // namespace quovan
