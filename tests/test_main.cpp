#include <gtest/gtest.h>
#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Test programs are also run at build/discovery time, where there may be no display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Brantel/Quorvane");
    QApplication::setApplicationName("SleevixTests");
    return RUN_ALL_TESTS();
}
