// The CI skip rule's own probe: one test that passes, one that skips, one that
// skips for a reason no CI machine could avoid. tests/skip_rule.sh runs it.
#include <gtest/gtest.h>

#include "TestSupport.h"

TEST(SkipProbe, Passes) { SUCCEED(); }

TEST(SkipProbe, SkipsWhereItCannotRun) { GTEST_SKIP() << "nothing to run against here"; }

TEST(SkipProbe, SkipsEverywhereInCi) { GTEST_SKIP() << kNeverInCi << "the probe says so"; }
