#include "speedtest/engine/TarvikTcpNet.h"

#include "platform/foundation/MainThread.h"
#include "speedtest/engine/NdtFrame.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace quovan {

namespace {

std::function<double()> g_clockForTesting;

double monotonicSeconds()
{
    if (g_clockForTesting)
        return g_clockForTesting();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int remainingMillis(double deadline)
{
    const double left = deadline - monotonicSeconds();
    if (left <= 0)
        return 0;
    return int(std::ceil(left * 1000.0));
}

timeval toTimeval(double seconds)
{
    timeval tv{};
    tv.tv_sec = time_t(seconds);
    tv.tv_usec = suseconds_t((seconds - double(tv.tv_sec)) * 1e6);
    if (seconds > 0 && tv.tv_sec == 0 && tv.tv_usec == 0)
        tv.tv_usec = 1; // a zero time-out would mean none at all
    return tv;
}

// Waits until fd is ready for events or the deadline passes; true when
// ready. A readable wake descriptor (an abort) ends the wait at once.
bool waitReady(int fd, short events, double deadline, int wakeFd)
{
    for (;;) {
        pollfd p[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
        const int n = ::poll(p, wakeFd != -1 ? 2 : 1, remainingMillis(deadline));
        if (n > 0)
            return p[1].revents == 0 && p[0].revents != 0;
        if (n == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

// A rate of bytes over seconds; no time has no rate.
float rateOf(int64_t bytes, float seconds)
{
    return seconds > 0 ? float(double(bytes) / double(seconds)) : 0.0f;
}

// Connects fd to the address within timeoutSeconds; 0 when connected.
int connectWithTimeout(int fd, const sockaddr* address, socklen_t length, double timeoutSeconds, int wakeFd)
{
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return -1;
    if (::connect(fd, address, length) != 0) {
        if (errno != EINPROGRESS)
            return -1;
        if (!waitReady(fd, POLLOUT, monotonicSeconds() + timeoutSeconds, wakeFd))
            return -1;
        int soError = 0;
        socklen_t len = sizeof soError;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0)
            return -1;
    }
    return ::fcntl(fd, F_SETFL, flags) < 0 ? -1 : 0;
}

} // namespace

TarvikTcpNet::TarvikTcpNet()
    : TarvikTcpNet(NdtClientConfig())
{
}

TarvikTcpNet::TarvikTcpNet(const NdtClientConfig& config)
    : config_(config), wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

TarvikTcpNet::~TarvikTcpNet()
{
    if (cntrlSock_ != -1)
        ::close(cntrlSock_);
    if (testSock_ != -1)
        ::close(testSock_);
    if (wakeFd_ != -1)
        ::close(wakeFd_);
}

void TarvikTcpNet::cancel()
{
    cancelled_ = true;
    if (wakeFd_ != -1) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }
}

bool TarvikTcpNet::waitFor(int fd, short events, double deadline) const
{
    return !cancelled_ && waitReady(fd, events, deadline, wakeFd_);
}

int TarvikTcpNet::abortError(int code)
{
    // Whatever failed after an abort failed because of it.
    tcpError_ = cancelled_ ? int(NdtAbortedByDelegate) : code;
    if (cntrlSock_ != -1) {
        ::close(cntrlSock_);
        cntrlSock_ = -1;
    }
    closeTestSocket();
    return tcpError_;
}

void TarvikTcpNet::closeTestSocket()
{
    if (testSock_ != -1) {
        ::close(testSock_);
        testSock_ = -1;
    }
}

int TarvikTcpNet::report(int phase)
{
    if (cancelled_)
        return abortError(NdtAbortedByDelegate);
    if (!delegate_)
        return 0;
    int answer = 0;
    performOnMainThread([&] { answer = delegate_->TarvikTcpNetUpdate(this, phase); }, true);
    return answer != 0 ? abortError(NdtAbortedByDelegate) : 0;
}

int TarvikTcpNet::sendMsgType(int type, const void* payload, uint32_t length)
{
    // Header and payload in one buffer: servers read a message with one read.
    const QByteArray message = ndtBuildMessage(uint8_t(type), payload, length);
    if (message.isEmpty())
        return abortError(NdtSendFailed);
    const char* data = message.constData();
    size_t left = size_t(message.size());
    const double deadline = monotonicSeconds() + config_.ioTimeoutSeconds;
    while (left > 0) {
        if (!waitFor(cntrlSock_, POLLOUT, deadline))
            return abortError(NdtSendFailed);
        const ssize_t n = ::send(cntrlSock_, data, left, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return abortError(NdtSendFailed);
        }
        // A short write sends only the rest next time.
        data += n;
        left -= size_t(n);
    }
    return 0;
}

bool TarvikTcpNet::receiveControl(double deadline)
{
    char chunk[kStreamChunk];
    for (;;) {
        if (!waitFor(cntrlSock_, POLLIN, deadline))
            return false;
        const ssize_t n = ::recv(cntrlSock_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            controlIn_.append(chunk, n);
            return true;
        }
        if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            return false;
    }
}

int TarvikTcpNet::rcvMsgType(double notAfter)
{
    // One deadline for the whole message: a server trickling bytes cannot
    // keep a message going past it.
    double deadline = monotonicSeconds() + config_.ioTimeoutSeconds;
    if (notAfter > 0 && notAfter < deadline)
        deadline = notAfter;
    for (;;) {
        NdtFrame frame;
        size_t consumed = 0;
        const auto* bytes = reinterpret_cast<const unsigned char*>(controlIn_.constData());
        switch (ndtParseFrame(bytes, size_t(controlIn_.size()), kMsgBufSize, &frame, &consumed)) {
        case NdtFrameStatus::Complete:
            msgType_ = frame.header.type;
            msgLen_ = frame.header.length;
            std::memcpy(msgBuf_, frame.payload, msgLen_);
            msgBuf_[msgLen_] = 0;
            controlIn_.remove(0, qsizetype(consumed));
            return 0;
        case NdtFrameStatus::TooLong:
            msgType_ = bytes[0];
            return abortError(NdtPayloadTooLong);
        case NdtFrameStatus::NeedMore:
            break;
        }
        if (!receiveControl(deadline))
            return abortError(NdtReadFailed);
    }
}

int TarvikTcpNet::decodeMsgInt(int* value)
{
    return ndtDecodeInt(reinterpret_cast<const char*>(msgBuf_), msgLen_, value);
}

int TarvikTcpNet::connectToHost(const QString& host)
{
    srvHost_ = host;
    hostIpStr_.clear();
    controlIn_.clear();

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const QByteArray port = QByteArray::number(config_.controlPort);
    if (::getaddrinfo(host.toUtf8().constData(), port.constData(), &hints, &found) != 0 || !found)
        return abortError(NdtResolveFailed);

    const addrinfo* chosen = nullptr;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        cntrlSock_ = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (cntrlSock_ != -1) {
            chosen = a;
            break;
        }
    }
    if (!chosen) {
        ::freeaddrinfo(found);
        return abortError(NdtNoSocket);
    }
    // Only this first address is tried.
    if (cancelled_ || connectWithTimeout(cntrlSock_, chosen->ai_addr, chosen->ai_addrlen, config_.connectTimeoutSeconds,
                                         wakeFd_) != 0) {
        ::freeaddrinfo(found);
        return abortError(NdtConnectFailed);
    }
    // Numeric text only: a reverse look-up could block for long.
    char text[NI_MAXHOST];
    if (::getnameinfo(chosen->ai_addr, chosen->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0)
        hostIpStr_ = QString::fromLatin1(text);
    ::freeaddrinfo(found);

    const timeval tv = toTimeval(config_.ioTimeoutSeconds);
    if (::setsockopt(cntrlSock_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0
        || ::setsockopt(cntrlSock_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0)
        return abortError(NdtSocketOption);
    return 0;
}

int TarvikTcpNet::startAllTests(int tests, TarvikTcpNetDelegate* delegate)
{
    delegate_ = delegate;
    if (cntrlSock_ == -1)
        return abortError(NdtConnectFailed);

    const unsigned char login = static_cast<unsigned char>(tests | NdtTestStatus);
    if (sendMsgType(NdtMsgLogin, &login, 1) != 0)
        return tcpError_;

    // The kickoff's content is not examined, only its length.
    const double kickoffDeadline = monotonicSeconds() + config_.ioTimeoutSeconds;
    while (size_t(controlIn_.size()) < NdtKickoffSize)
        if (!receiveControl(kickoffDeadline))
            return abortError(NdtBadKickoffOrQueue);
    controlIn_.remove(0, qsizetype(NdtKickoffSize));

    // Heartbeats count towards the wait: a server could send them forever.
    const double queueDeadline = monotonicSeconds() + config_.queueSeconds;
    int positions = 0;
    for (;;) {
        if (rcvMsgType(queueDeadline) != 0) {
            if (!cancelled_ && monotonicSeconds() >= queueDeadline)
                tcpError_ = NdtQueueFault;
            return tcpError_;
        }
        if (msgType_ != NdtSrvQueue || msgLen_ == 0)
            return abortError(NdtBadKickoffOrQueue);
        int value = 0;
        if (decodeMsgInt(&value) != 0)
            return abortError(NdtQueueFault);
        if (value == NdtQueueGo)
            break;
        if (value == NdtQueueServerFault)
            return abortError(NdtQueueFault);
        if (value == NdtQueueServerBusy)
            return abortError(NdtServerBusy);
        if (value == NdtQueueServerBusy60)
            return abortError(NdtServerBusy60);
        if (value == NdtQueueHeartbeat) {
            const QByteArray waiting = ndtWaitingPayload(tests);
            if (sendMsgType(NdtMsgWaiting, waiting.constData(), uint32_t(waiting.size())) != 0)
                return tcpError_;
        } else if (++positions > 3) {
            return abortError(NdtQueueFault);
        }
        if (monotonicSeconds() >= queueDeadline)
            return abortError(NdtQueueFault);
    }

    if (rcvMsgType() != 0)
        return tcpError_;
    if (msgType_ != NdtMsgLogin || msgLen_ == 0 || msgBuf_[0] != 'v')
        return abortError(NdtBadVersion);

    if (rcvMsgType() != 0)
        return tcpError_;
    if (msgType_ != NdtMsgLogin || msgLen_ == 0)
        return abortError(NdtBadTestList);

    // The list is copied out: the tests reuse the message buffer.
    const std::vector<int> order = ndtScanTestList(reinterpret_cast<const char*>(msgBuf_), msgLen_);
    for (int test : order) {
        const int result = test == NdtTestDownload ? testSrv2Dev() : testDev2Srv();
        if (result != 0)
            return result;
    }

    // Nothing more is read or written on the control connection.
    if (cntrlSock_ != -1) {
        ::close(cntrlSock_);
        cntrlSock_ = -1;
    }
    return 0;
}

void TarvikTcpNet::startInBackground(std::shared_ptr<TarvikTcpNet> net, const QString& host, int tests,
                                     TarvikTcpNetDelegate* delegate, std::function<void(int result)> done)
{
    std::thread([net = std::move(net), host, tests, delegate, done = std::move(done)]() mutable {
        int result = net->connectToHost(host);
        if (result == 0)
            result = net->startAllTests(tests, delegate);
        performOnMainThread([net, result, done = std::move(done)] {
            if (done)
                done(result);
        }, false);
    }).detach();
}

int TarvikTcpNet::connectToTestServerOnPort(int port)
{
    if (port < 1 || port > 65535)
        return abortError(NdtBadPort);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (::getaddrinfo(srvHost_.toUtf8().constData(), service.constData(), &hints, &found) != 0 || !found)
        return abortError(NdtResolveFailed);
    for (const addrinfo* a = found; a && testSock_ == -1; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd == -1)
            continue;
        if (!cancelled_ && connectWithTimeout(fd, a->ai_addr, a->ai_addrlen, config_.connectTimeoutSeconds, wakeFd_) == 0)
            testSock_ = fd;
        else
            ::close(fd);
    }
    ::freeaddrinfo(found);
    if (testSock_ == -1)
        return abortError(NdtConnectFailed);

    const timeval tv = toTimeval(config_.ioTimeoutSeconds);
    const int one = 1;
    if (::setsockopt(testSock_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0
        || ::setsockopt(testSock_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0
        || ::setsockopt(testSock_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0)
        return abortError(NdtSocketOption);
    return 0;
}

int TarvikTcpNet::openTestConnection()
{
    if (rcvMsgType() != 0)
        return tcpError_;
    if (msgType_ != NdtTestPrepare || msgLen_ == 0)
        return abortError(NdtBadPrepare);
    int port = 0;
    if (decodeMsgInt(&port) != 0)
        return abortError(NdtBadPort);
    if (connectToTestServerOnPort(port) != 0)
        return tcpError_;
    if (rcvMsgType() != 0)
        return tcpError_;
    if (msgType_ != NdtTestStart)
        return abortError(NdtBadStart);
    return 0;
}

int TarvikTcpNet::endStream(double start, int64_t bytes, float* bytesPerSecond, int phase)
{
    elapsedTime_ = float(monotonicSeconds() - start);
    *bytesPerSecond = rateOf(bytes, elapsedTime_); // the plain mean, never damped
    progress_ = 1.0f;
    closeTestSocket();
    if (report(phase) != 0)
        return tcpError_;
    // The server's own measurement follows; it is not used.
    if (rcvMsgType() != 0)
        return tcpError_;
    if (msgType_ != NdtTestMsg || msgLen_ == 0)
        return abortError(NdtBadTestResult);
    return 0;
}

int TarvikTcpNet::testSrv2Dev()
{
    if (report(NdtPhaseDownloadBegin) != 0)
        return tcpError_;

    if (openTestConnection() != 0)
        return tcpError_;

    const double start = monotonicSeconds();
    // A stream that never ends, or trickles, is ended here; the rate counts what arrived.
    const double streamEnd = start + config_.downloadLimitSeconds;
    double lastReport = start;
    downBytes_ = 0;
    for (;;) {
        if (cancelled_)
            return abortError(NdtAbortedByDelegate);
        // Data already there is read at once; only an empty socket is waited for.
        const ssize_t n = ::recv(testSock_, msgBuf_, kStreamChunk, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const double now = monotonicSeconds();
            if (now >= streamEnd)
                break;
            if (!waitFor(testSock_, POLLIN, std::min(now + config_.ioTimeoutSeconds, streamEnd))) {
                if (!cancelled_ && monotonicSeconds() >= streamEnd)
                    break;
                return abortError(NdtNoDownloadData);
            }
            continue;
        }
        if (n <= 0)
            break; // the server closes when its test time is over
        downBytes_ += n;
        const double after = monotonicSeconds();
        if (after >= streamEnd)
            break;
        if (after - lastReport > config_.reportIntervalSeconds) {
            elapsedTime_ = float(after - start);
            downBPS_ = rateOf(downBytes_, elapsedTime_);
            progress_ = float((after - start) / config_.progressSpan);
            lastReport = after;
            if (report(NdtPhaseDownloadProgress) != 0)
                return tcpError_;
        }
    }
    if (endStream(start, downBytes_, &downBPS_, NdtPhaseDownloadProgress) != 0)
        return tcpError_;

    const QByteArray kbps = ndtKbpsText(downBPS_);
    if (sendMsgType(NdtTestMsg, kbps.constData(), uint32_t(kbps.size())) != 0)
        return tcpError_;

    // The server's test variables, one TEST_MSG each, up to TEST_FINALIZE.
    for (;;) {
        if (rcvMsgType() != 0)
            return tcpError_;
        if (msgType_ == NdtTestMsg)
            continue;
        if (msgType_ != NdtTestFinalize)
            return abortError(NdtBadTestResult);
        return report(NdtPhaseDownloadDone);
    }
}

bool TarvikTcpNet::sendBlock()
{
    // The whole block within one send time-out: a server that takes only a
    // little of it now and then has stopped reading the test, and a few
    // bytes accepted are no reason to wait another time-out.
    const double deadline = monotonicSeconds() + config_.ioTimeoutSeconds;
    size_t sent = 0;
    while (sent < kStreamChunk) {
        const ssize_t n = ::send(testSock_, msgBuf_ + sent, kStreamChunk - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += size_t(n);
            upBytes_ += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(testSock_, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

void TarvikTcpNet::setClockForTesting(std::function<double()> clock) { g_clockForTesting = std::move(clock); }

float TarvikTcpNet::dampedUploadRate(float rate, double seconds)
{
    if (seconds < 0.5)
        return rate / 6;
    if (seconds < 1.0)
        return rate * 0.25f;
    if (seconds < 2.0)
        return rate * 0.5f;
    return rate;
}

int TarvikTcpNet::testDev2Srv()
{
    if (openTestConnection() != 0)
        return tcpError_;

    ndtFillUploadBlock(msgBuf_, kStreamChunk);
    if (report(NdtPhaseUploadBegin) != 0)
        return tcpError_;

    // Writes never raise SIGPIPE (MSG_NOSIGNAL), so the process-wide signal
    // disposition is left alone.
    const double start = monotonicSeconds();
    double lastReport = start;
    double now = start;
    upBytes_ = 0;
    do {
        if (cancelled_)
            return abortError(NdtAbortedByDelegate);
        if (!sendBlock())
            break; // the server closed at the end of its test, or stopped reading
        now = monotonicSeconds();
        if (now - lastReport > config_.reportIntervalSeconds) {
            const double t = now - start;
            elapsedTime_ = float(t);
            upBPS_ = dampedUploadRate(rateOf(upBytes_, elapsedTime_), t);
            progress_ = float(t / config_.progressSpan);
            lastReport = now;
            if (report(NdtPhaseUploadProgress) != 0)
                return tcpError_;
        }
    } while (now - start < config_.uploadSeconds);
    if (endStream(start, upBytes_, &upBPS_, NdtPhaseUploadProgress) != 0)
        return tcpError_;
    if (rcvMsgType() != 0)
        return tcpError_;
    if (msgType_ != NdtTestFinalize)
        return abortError(NdtBadTestResult);
    return report(NdtPhaseUploadDone);
}

} // namespace quovan
