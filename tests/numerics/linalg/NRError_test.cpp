/*
 * Checks the exception type shared by the numerical code: a message pointer and an integer code,
 * catchable as a standard runtime error. Since only a pointer is carried, text composed at run
 * time must first pass through keepText, which gives it storage that outlasts the source string.
 */
#include "numerics/linalg/NRError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

using NR3::NRError;

TEST(NRErrorTest, CarriesStaticMessageAndCodeOneByDefault)
{
    try {
        throw NRError(NR3::ErrorText::singularMatrixInLU);
    } catch (const NRError& error) {
        EXPECT_STREQ(error.message, "Singular matrix in LUdcmp");
        EXPECT_EQ(error.code, 1);
    }
    const NRError cap(NR3::ErrorText::maximumIterationsExceeded, 0);
    EXPECT_STREQ(cap.message, "Maximum number of iterations exceeded");
    EXPECT_EQ(cap.code, 0);
}

TEST(NRErrorTest, KeptTextOutlivesItsSourceAndIsSharedByEqualTexts)
{
    const char* kept = nullptr;
    {
        std::string composed = "Error in function digamma: numeric overflow";
        kept = NRError::keepText(composed);
        // Overwriting the source before it is destroyed would expose a kept pointer that still
        // referred to its buffer.
        composed.assign(composed.size(), 'x');
    }
    EXPECT_STREQ(kept, "Error in function digamma: numeric overflow");
    // Equal text from a different string yields the same pointer, so repeating an error does not
    // need another stored copy.
    EXPECT_EQ(NRError::keepText("Error in function digamma: numeric overflow"), kept);
    EXPECT_NE(NRError::keepText("another text"), kept);
}

// One handler of std::exception takes it, with the message as what() and the code kept.
TEST(NRErrorTest, IsARuntimeErrorWhoseWhatIsTheMessage)
{
    try {
        throw NRError(NR3::ErrorText::singularHessian);
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Singular Hessian in calculating covariance matrix");
        const auto* numerical = dynamic_cast<const NRError*>(&error);
        ASSERT_NE(numerical, nullptr);
        // Compares addresses, not characters: the exception refers to the very text it was given.
        EXPECT_EQ(numerical->message, NR3::ErrorText::singularHessian);
        EXPECT_EQ(numerical->code, 1);
    }
    const NRError kept(NRError::keepText("Error in function digamma: pole"), 1);
    const NRError copy = kept;
    EXPECT_STREQ(copy.what(), "Error in function digamma: pole");
    EXPECT_EQ(copy.message, kept.message);
}
