/*
 * Plays several program starts within one process, each a SingleInstance on the same temporary
 * folder. The first claim() wins, later ones return false and raise activationRequested on the
 * winner, and destroying the winner frees the folder unless holdUntilExit() was called.
 */
#include "platform/SingleInstance.h"
#include "support/Wait.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SingleInstance, ALaterStartAsksTheRunningOneToShowItselfAndEnds)
{
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.claim());
    int asked = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&asked] { ++asked; });

    SingleInstance second(folder.path());
    EXPECT_FALSE(second.claim());
    // The request may arrive after claim() has returned, so the count is awaited rather than read
    // at once.
    EXPECT_TRUE(waitUntil([&asked] { return asked == 1; }));

    SingleInstance third(folder.path());
    EXPECT_FALSE(third.claim());
    EXPECT_TRUE(waitUntil([&asked] { return asked == 2; }));
}

TEST(SingleInstance, TheNextStartRunsOnceTheFirstHasEnded)
{
    QTemporaryDir folder;
    {
        SingleInstance first(folder.path());
        ASSERT_TRUE(first.claim());
    }
    SingleInstance next(folder.path());
    EXPECT_TRUE(next.claim());
}

TEST(SingleInstance, AQuittingProcessKeepsTheLockUntilItHasEnded)
{
    QTemporaryDir folder;
    {
        SingleInstance quitting(folder.path());
        ASSERT_TRUE(quitting.claim());
        quitting.holdUntilExit();
    }
    // This process still runs: a start now must not run beside it.
    SingleInstance next(folder.path());
    EXPECT_FALSE(next.claim());
}

TEST(SingleInstance, AFolderThatCannotBeUsedNeverStopsTheProgram)
{
    QTemporaryDir folder;
    // This subfolder is never created; a start that cannot use its folder is still let through.
    SingleInstance instance(folder.path() + QStringLiteral("/missing"));
    EXPECT_TRUE(instance.claim());
}

} // namespace
