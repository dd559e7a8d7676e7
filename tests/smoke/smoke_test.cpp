#include <gtest/gtest.h>
#include <QCoreApplication>

namespace quovan {
TEST(Smoke, ApplicationObjectExists) { EXPECT_NE(QCoreApplication::instance(), nullptr); }
}
