#pragma once
// Sharing on loopback: the sharing service's stand-in, a presenting screen
// in a window, a stubbed URL opener, the commands that make composers
// available, and what the user saw (alerts, presented composers).
#include "platform/ui/UIKit.h"
#include "tests/support/http/HttpStandIn.h"

#include <QUrl>
#include <memory>

namespace quovan {

struct ShareBench {
    explicit ShareBench(bool commands = true);
    ~ShareBench();

    void reply(const HttpStandInRoute& route);
    // The link the stand-in answers by default.
    static QByteArray link() { return "https://share.test/r/42\n"; }
    static QVariantMap record();

    // Titles and messages of the alerts on screen ("title|message"), then closes them.
    QStringList takeAlerts();
    UIViewController* presented() const;
    QList<HttpStandInRequest> posts() const;

    HttpStandIn service;
    UIViewControllerPtr screen;
    std::shared_ptr<UINavigationController> nav;
    std::unique_ptr<UIWindow> window;
    QList<QUrl> opened;
    bool openerAnswer = true;
};

} // namespace quovan
