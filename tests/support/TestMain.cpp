#include "DialogExpectations.h"

#include <gtest/gtest.h>

#include "framework/Control.h"
#include "framework/CredentialStore.h"
#include "app/MainWindowMaker.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Windows are real widgets on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // No test may block in a modal dialog: the responder answers them all.
    testsupport::DialogExpectations::install();
    QApplication app(argc, argv);
    // Tests keep passwords in memory; the one test of the real Secret Service switches this off.
    framework::CredentialStore::useInMemoryStore(true);
    // A design setting no control knows (a mistyped key in a property table) fails the test that met it.
    framework::Control::setUnknownSettingHandler([](const std::string& message) { ADD_FAILURE() << message; });
    // Main windows are made with their parts, as the program's start has them made.
    installMainWindowMaker();
    return RUN_ALL_TESTS();
}
