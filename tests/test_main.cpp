#include <gtest/gtest.h>
#ifdef SLEEVIX_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
// The core's tests run without Qt Widgets, as the headless program does.
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <cstdlib>

int main(int argc, char** argv)
{
    // Test programs are also run at build/discovery time, where there may be no display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    TestApplication::setOrganizationName("Brantel/Quorvane");
    TestApplication::setApplicationName("SleevixTests");
    return RUN_ALL_TESTS();
}
