#include <gtest/gtest.h>

#include <QTemporaryDir>

// The application a test runs on, chosen by the build from what the test links: a core test gets
// no GUI at all, a test of a core that paints gets Qt Gui, a window test gets Widgets.
#if defined(TARVIK_TEST_WINDOWS)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(TARVIK_TEST_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The per-user settings of the windows (and of the programs a test starts) go to a folder of
    // the run's own, never to the user's.
    QTemporaryDir config;
    if (config.isValid()) qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
