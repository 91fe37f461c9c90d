/*
 * Hammered lines are appended, each with a newline, to one text file under the library folder, and
 * date zero prints as 2001 in UTC.
 */
#include <gtest/gtest.h>

#include "AppShell/Woodpecker.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"

TEST(Woodpecker, AppendsLinesCreatingTheFolder) {
    Woodpecker::hammer("one");
    Woodpecker::hammer("two 中");
    EXPECT_EQ(*fnd::FileManager::readText(fnd::Sandbox::library() + "/Configuration/Woodpecker"), "one\ntwo 中\n");
    EXPECT_EQ(Woodpecker::dateDescription(fnd::Date{0}), "2001-01-01 00:00:00 +0000");
}
