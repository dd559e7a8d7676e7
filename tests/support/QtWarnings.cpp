#include "tests/support/QtWarnings.h"

#include <QtGlobal>
#include <QString>

#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>

namespace quovan {

namespace {

std::atomic<QtMessageHandler> g_previous{nullptr};

void failOnWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (const QtMessageHandler previous = g_previous.load())
        previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return;
    if (::testing::UnitTest::GetInstance()->current_test_info())
        ADD_FAILURE() << "Qt " << (type == QtWarningMsg ? "warning" : "critical message") << " during the test: "
                      << message.toStdString();
}

} // namespace

bool failTestsOnQtWarnings()
{
    static const bool installed = [] {
        g_previous.store(qInstallMessageHandler(failOnWarning));
        return true;
    }();
    return installed;
}

} // namespace quovan
