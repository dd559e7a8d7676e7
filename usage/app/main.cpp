// Placeholder entry until the application shell exists.
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::puts("quovan: application shell not built yet");
    return 0;
}
