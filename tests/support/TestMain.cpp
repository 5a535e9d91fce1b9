#include <gtest/gtest.h>

#include "framework/CredentialStore.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Windows are real widgets on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Tests keep passwords in memory; the one test of the real Secret Service switches this off.
    framework::CredentialStore::useInMemoryStore(true);
    return RUN_ALL_TESTS();
}
