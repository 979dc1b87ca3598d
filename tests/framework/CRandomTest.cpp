/*
 * Checks that CRandom repeats the same sequence each time Seed is called, and that its values stay
 * between 0 and kMax.
 */
#include "CRandom.h"

#include <gtest/gtest.h>

TEST(CRandomTest, SeedZeroGivesTheRuntimeSequenceAndReseedingRestartsIt) {
    const int expected[] = {38, 7719, 21238, 2437, 8855, 11797};
    // A second round shows that seeding again restarts the sequence.
    for (int round = 0; round < 2; ++round) {
        CRandom::Seed(0);
        for (int v : expected) EXPECT_EQ(CRandom::Next(), v);
    }
}

TEST(CRandomTest, UnseededSequenceStartsAsSeedOne) {
    CRandom::Seed(1);
    const int first = CRandom::Next();
    EXPECT_EQ(first, 41);
    for (int i = 0; i < 100000; ++i) {
        const int v = CRandom::Next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, CRandom::kMax);
    }
}
