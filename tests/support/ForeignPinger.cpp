#include "tests/support/ForeignPinger.h"

#include "platform/net/IcmpSocket.h"
#include "toolkit/net/VazNet.h"

#include <QElapsedTimer>
#include <QThread>
#include <memory>

namespace quovan {

ForeignPinger::ForeignPinger(quint32 target, quint16 identifier, quint16 sequence)
{
    std::shared_ptr<IcmpSocket> socket = IcmpSocket::open(IcmpSocket::Kind::Raw);
    ok_ = socket != nullptr;
    if (!ok_)
        return;
    worker_ = std::thread([this, socket, target, identifier, sequence] {
        const QByteArray echo = VazNet::buildEchoRequest(identifier, sequence, timeval{});
        QElapsedTimer sinceSend;
        while (!stop_) {
            if (!sinceSend.isValid() || sinceSend.elapsed() >= 20) {
                socket->sendTo(echo, target);
                sinceSend.start();
            }
            if (!socket->waitReadable(20))
                continue;
            IcmpAnswer answer;
            if (socket->receive(&answer) == IcmpSocket::Received::Answer && answer.type == IcmpEchoReply
                && answer.from == target && VazNet::isOwnEchoReply(answer, target, identifier, sequence))
                ++replies_;
        }
    });
}

ForeignPinger::~ForeignPinger()
{
    stop_ = true;
    if (worker_.joinable())
        worker_.join();
}

bool ForeignPinger::waitForReply(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (replies_ == 0 && timer.elapsed() < timeoutMs)
        QThread::msleep(5);
    return replies_ > 0;
}

} // namespace quovan
