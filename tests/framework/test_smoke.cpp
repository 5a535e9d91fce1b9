/*
 * Checks that Qt runs the tests on its offscreen platform plugin.
 */
#include <gtest/gtest.h>

#include <QApplication>

TEST(Harness, RunsOnTheOffscreenPlatform)
{
    EXPECT_EQ(QApplication::platformName(), QStringLiteral("offscreen"));
}
