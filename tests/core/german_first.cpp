// Linked into every core test binary: each test starts with German in use, so that a
// test comparing German texts never depends on the order of tests or on a test of
// English that stopped before it switched back.

#include "language/language.h"

#include <gtest/gtest.h>

namespace {

class GermanFirst : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo & /*test*/) override
    {
        kallistor::use_language(kallistor::Language::german);
    }
};

// gtest_main runs the tests; a listener can only join it from a static initializer.
const bool german_first_registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new GermanFirst);
    return true;
}();

} // namespace
