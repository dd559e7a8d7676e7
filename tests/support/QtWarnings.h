#pragma once
// Makes any Qt warning or critical message during a test fail that test (the
// message is still printed). A program opts in with one line at file scope:
//     QUOVAN_FAIL_TESTS_ON_QT_WARNINGS()
// Messages outside a test (start-up, tear-down) are only printed.

namespace quovan {

bool failTestsOnQtWarnings();

} // namespace quovan

#define QUOVAN_FAIL_TESTS_ON_QT_WARNINGS()                                      \
    namespace {                                                                \
    [[maybe_unused]] const bool quovanQtWarningsFailTests = ::quovan::failTestsOnQtWarnings(); \
    }
