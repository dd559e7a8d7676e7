#include "tests/support/ScopedEnv.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace quovan {

namespace {
constexpr char kFreshRunVariable[] = "QUOVAN_TEST_FRESH_RUN";
}

ScopedEnv::~ScopedEnv()
{
    // Newest first, so a variable changed twice ends as it began.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
}

void ScopedEnv::remember(const char* name)
{
    std::optional<QByteArray> old;
    if (qEnvironmentVariableIsSet(name))
        old = qgetenv(name);
    saved_.emplace_back(QByteArray(name), std::move(old));
}

void ScopedEnv::set(const char* name, const QByteArray& value)
{
    remember(name);
    qputenv(name, value);
}

void ScopedEnv::unset(const char* name)
{
    remember(name);
    qunsetenv(name);
}

bool inAFreshProcess(const std::vector<std::pair<QByteArray, QByteArray>>& env)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QByteArray name = QByteArray(test->test_suite_name()) + '.' + test->name();
    if (qgetenv(kFreshRunVariable) == name)
        return true;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [key, value] : env)
        environment.insert(QString::fromUtf8(key), QString::fromUtf8(value));
    environment.insert(QString::fromLatin1(kFreshRunVariable), QString::fromUtf8(name));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + QString::fromUtf8(name), QStringLiteral("--gtest_brief=1")});
    const bool ended = child.waitForFinished(240000);
    EXPECT_TRUE(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        << "the test alone in a new process:\n"
        << child.readAll().toStdString();
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    return false;
}

} // namespace quovan
