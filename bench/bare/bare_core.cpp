// The floor for a headless command that draws nothing: a bare QCoreApplication
// program that starts, prints one line and exits.
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::puts("{}");
    return 0;
}
