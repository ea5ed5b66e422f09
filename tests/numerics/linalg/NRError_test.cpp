#include "numerics/linalg/NRError.h"

#include <gtest/gtest.h>

#include <cstring>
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
        composed.assign(composed.size(), 'x');
    }
    EXPECT_STREQ(kept, "Error in function digamma: numeric overflow");
    EXPECT_EQ(NRError::keepText("Error in function digamma: numeric overflow"), kept);
    EXPECT_NE(NRError::keepText("another text"), kept);
}
