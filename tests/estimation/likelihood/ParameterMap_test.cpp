/*
 * Checks how parameter maps number the cells of a likelihood model and turn a parameter vector
 * into cell values. A table pairs a builder for each design with the numbering and parameter count
 * it should give, and one parameterized test builds each map and compares it in a printable row
 * form. The separate tests below use single-release maps for the value side: reset, the logistic
 * transform, fixed values and bounds checks. Sharing, fixing and constraining all happen before
 * any number is read, because each choice can shift the numbers after it.
 */
#include "estimation/likelihood/PairedReleaseParameterMap.h"
#include "estimation/likelihood/SingleReleaseParameterMap.h"
#include "estimation/likelihood/TripleReleaseParameterMap.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace sorel;

namespace {

// One line per row: "S" and the survival numbers of columns 1 .. K-1, "C" and the capture
// numbers, "L" and the lambda number; "-" marks a fixed cell.
std::vector<std::string> numbering(const ParameterMap& map)
{
    // A negative index means the cell has no parameter. Which negative number it is does not
    // matter here, so all of them print as "-".
    const auto number = [](int n) { return n < 0 ? std::string("-") : std::to_string(n); };
    std::vector<std::string> rows;
    for (int g = 0; g < map.groupCount(); ++g) {
        std::string row = "S";
        // Column 0 has no cell, so K occasions give K-1 columns. One row with K=3 prints as "S 0 1
        // C 2 3 L 4", which is 2 + 2 + 1 = 5 parameters.
        for (int j = 1; j < map.occasionCount(); ++j)
            row += " " + number(map.survivalIndex(g, j));
        row += " C";
        for (int j = 1; j < map.occasionCount(); ++j)
            row += " " + number(map.captureIndex(g, j));
        row += " L " + number(map.lambdaIndex(g));
        rows.push_back(row);
    }
    return rows;
}

// One design to check. The map is built by a function rather than stored, so a case can be copied
// by the test framework although the map itself is held by a unique_ptr.
struct NumberingCase {
    const char* name;
    std::function<std::unique_ptr<ParameterMap>()> build;
    std::vector<std::string> rows;
    int parameterCount;
};

// Returns a builder that constructs a Map from args and then applies change to it. Both are
// captured by value, so the builder stays valid after the call and gives a fresh map each time.
// Map has to be named by the caller, since it cannot be deduced from a lambda.
template <typename Map, typename... Args>
std::function<std::unique_ptr<ParameterMap>()> make(std::function<void(Map&)> change,
                                                    Args... args)
{
    return [=]() {
        auto map = std::make_unique<Map>(args...);
        change(*map);
        return std::unique_ptr<ParameterMap>(std::move(map));
    };
}

// The change for cases that test the numbering of a map as constructed.
template <typename Map> void none(Map&) {}

// Single and paired maps number survival column by column, row by row within a column, then
// capture the same way, then lambda; a shared column takes one number and a fixed cell none.
// Triple maps first number the pooled V1 rows as one, survival and capture alternating, then
// lambda, and after that R2 and R3 in turn. The last column of R2 and R3 is always fixed, and
// their column j shares with V1's column j+1.
const std::vector<NumberingCase> numberingCases = {
    {"single G=1 K=4", make<SingleReleaseParameterMap>(none<SingleReleaseParameterMap>, 1, 4),
     {"S 0 1 2 C 3 4 5 L 6"},
     7},
    {"single two rows, survival shared from column 2",
     make<SingleReleaseParameterMap>(
         [](SingleReleaseParameterMap& m) { m.setSurvivalSharedFrom(2); }, 2, 4),
     {"S 0 2 3 C 4 6 8 L 10", "S 1 2 3 C 5 7 9 L 11"},
     12},
    {"single two rows, everything shared from column 1",
     make<SingleReleaseParameterMap>(
         [](SingleReleaseParameterMap& m) {
             // With everything shared the second row adds nothing: two survival, two capture and
             // one lambda number serve both rows.
             m.setSurvivalSharedFrom(1);
             m.setCaptureSharedFrom(1);
             m.setLambdaShared();
         },
         2, 3),
     {"S 0 1 C 2 3 L 4", "S 0 1 C 2 3 L 4"},
     5},
    {"single: fixing a shared capture cell fixes it in every row",
     make<SingleReleaseParameterMap>(
         [](SingleReleaseParameterMap& m) {
             // Only column 3 is shared, so fixing row 1 there also blanks row 0. Survival takes 0
             // to 5, capture columns 1 and 2 take 6 to 9, and lambda moves up to 10 and 11.
             m.setCaptureSharedFrom(3);
             m.fixCapture(1, 3, 1.0);
         },
         2, 4),
     {"S 0 2 4 C 6 8 - L 10", "S 1 3 5 C 7 9 - L 11"},
     12},
    {"single: fixing an unshared capture cell fixes that cell only",
     make<SingleReleaseParameterMap>(
         [](SingleReleaseParameterMap& m) { m.fixCapture(0, 2, 1.0); }, 2, 3),
     {"S 0 2 C 4 - L 7", "S 1 3 C 5 6 L 8"},
     9},
    {"single: shared lambda fixed everywhere uses no number",
     make<SingleReleaseParameterMap>(
         [](SingleReleaseParameterMap& m) {
             // Fixing row 0 is enough, as the shared lambda is one parameter. The count is the
             // four survival and four capture numbers.
             m.setLambdaShared();
             m.fixLambda(0, 1.0);
         },
         2, 3),
     {"S 0 2 C 4 6 L -", "S 1 3 C 5 7 L -"},
     8},
    {"single: a logistic constraint changes no number",
     make<SingleReleaseParameterMap>(
         [](SingleReleaseParameterMap& m) {
             // A constrained cell still needs its number, as only the way its value is read
             // changes. The count stays 3 + 4 + 2 = 9.
             m.setSurvivalSharedFrom(2);
             m.constrainSurvival(0, 2);
             m.constrainSurvival(1, 1);
         },
         2, 3),
     {"S 0 2 C 3 5 L 7", "S 1 2 C 4 6 L 8"},
     9},
    {"single: cells outside the map change nothing",
     make<SingleReleaseParameterMap>(
         [](SingleReleaseParameterMap& m) {
             // For one row and K=3 the valid columns are 1 and 2. These calls try column 0, column
             // 3, row 1 and row 2, and each has to be ignored without disturbing a real cell.
             m.fixCapture(0, 0, 1.0);
             m.fixCapture(0, 3, 1.0);
             m.fixCapture(1, 1, 1.0);
             m.fixLambda(2, 1.0);
         },
         1, 3),
     {"S 0 1 C 2 3 L 4"},
     5},
    {"paired K=4, no sharing",
     make<PairedReleaseParameterMap>(none<PairedReleaseParameterMap>, 4),
     {"S 0 2 4 C 6 8 10 L 12", "S 1 3 5 C 7 9 11 L 13"},
     14},
    {"paired K=4, survival from 2, capture from 3, lambda shared",
     make<PairedReleaseParameterMap>(
         [](PairedReleaseParameterMap& m) {
             // The two start columns are independent: survival takes 2 + 1 + 1 numbers, capture 2
             // + 2 + 1 and lambda 1, which makes 10.
             m.setSurvivalSharedFrom(2);
             m.setCaptureSharedFrom(3);
             m.setLambdaShared();
         },
         4),
     {"S 0 2 3 C 4 6 8 L 9", "S 1 2 3 C 5 7 8 L 9"},
     10},
    {"paired: the first reach's survival is never shared",
     make<PairedReleaseParameterMap>(
         [](PairedReleaseParameterMap& m) { m.setSurvivalSharedFrom(1); }, 3),
     {"S 0 2 C 3 5 L 7", "S 1 2 C 4 6 L 8"},
     9},
    {"triple, two V1 members, K=4, no sharing",
     make<TripleReleaseParameterMap>(none<TripleReleaseParameterMap>, 2, 4),
     {"S 0 2 4 C 1 3 5 L 6", "S 0 2 4 C 1 3 5 L 6", "S 7 9 - C 11 13 - L 15",
      "S 8 10 - C 12 14 - L 16"},
     17},
    {"triple, one V1 member, K=5, survival from 3, capture from 2",
     make<TripleReleaseParameterMap>(
         [](TripleReleaseParameterMap& m) {
             // The start columns count in V1's terms. Survival from 3 makes column 2 of R2 and R3
             // reuse V1's number 4, and capture from 2 makes their column 1 reuse V1's number 3.
             m.setSurvivalSharedFrom(3);
             m.setCaptureSharedFrom(2);
         },
         1, 5),
     {"S 0 2 4 6 C 1 3 5 7 L 8", "S 9 4 6 - C 3 5 7 - L 11", "S 10 4 6 - C 3 5 7 - L 12"},
     13},
    {"triple, lambda shared with V1",
     make<TripleReleaseParameterMap>([](TripleReleaseParameterMap& m) { m.setLambdaShared(); },
                                     2, 3),
     {"S 0 2 C 1 3 L 4", "S 0 2 C 1 3 L 4", "S 5 - C 7 - L 4", "S 6 - C 8 - L 4"},
     9},
    {"triple: fixing V1's capture fixes every pooled release and the R2, R3 cells sharing it",
     make<TripleReleaseParameterMap>(
         [](TripleReleaseParameterMap& m) {
             // V1's column 2 is column 1 of R2 and R3, so the fixed cell shows up one column
             // earlier in their rows.
             m.setCaptureSharedFrom(2);
             m.fixCapture(0, 2, 1.0);
         },
         1, 4),
     {"S 0 2 3 C 1 - 4 L 5", "S 6 8 - C - 4 - L 10", "S 7 9 - C - 4 - L 11"},
     12},
};

class ParameterMapNumbering : public ::testing::TestWithParam<NumberingCase> {};

TEST_P(ParameterMapNumbering, NumbersCellsAndCountsParameters)
{
    const NumberingCase& c = GetParam();
    const std::unique_ptr<ParameterMap> map = c.build();
    EXPECT_EQ(numbering(*map), c.rows);
    EXPECT_EQ(map->parameterCount(), c.parameterCount);
}

INSTANTIATE_TEST_SUITE_P(Designs, ParameterMapNumbering, ::testing::ValuesIn(numberingCases),
                         [](const ::testing::TestParamInfo<NumberingCase>& info) {
                             // Test names may hold only letters, digits and underscores, and must
                             // be unique within the suite, so case names have to stay distinct
                             // after this replacement.
                             std::string name;
                             // The cast matters because isalnum is undefined for negative char
                             // values.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(ParameterMap, ResetUndoesEveryChoice)
{
    SingleReleaseParameterMap map(2, 4);
    map.setSurvivalSharedFrom(1);
    map.setLambdaShared();
    map.constrainSurvival(0, 1);
    map.fixCapture(0, 1, 1.0);
    map.reset();
    // Two rows and three columns give 6 survival, 6 capture and 2 lambda numbers. A shared-from
    // column of 4, one past the last column, means that nothing is shared.
    EXPECT_EQ(map.parameterCount(), 14);
    EXPECT_EQ(map.survivalSharedFrom(), 4);
    EXPECT_EQ(map.captureSharedFrom(), 4);
    EXPECT_FALSE(map.lambdaShared());
    EXPECT_FALSE(map.isLogisticSurvival(0, 1));
    // Number 6 follows the six survival numbers, so this also shows that the cell is no longer
    // fixed.
    EXPECT_EQ(map.captureIndex(0, 1), 6);
}

TEST(ParameterMap, CellValuesFollowTheirTransform)
{
    SingleReleaseParameterMap map(2, 3);
    map.setSurvivalSharedFrom(2);
    map.constrainSurvival(1, 2); // shared column 2: both rows
    map.fixCapture(1, 1, 1.0);
    map.fixLambda(0, 0.75);
    // S 0 2 C 3 4 L -  /  S 1 2 C - 5 L 6
    const std::vector<double> p = {0.8, 0.7, std::log(3.0), 0.6, 0.5, 0.4, 0.3};
    // A plain cell returns its vector entry unchanged, a constrained one goes through the logistic
    // function, and a fixed one returns the stored value without looking at the vector.
    EXPECT_DOUBLE_EQ(map.survival(0, 1, p), 0.8);
    EXPECT_DOUBLE_EQ(map.survival(1, 1, p), 0.7);
    EXPECT_DOUBLE_EQ(map.survival(0, 2, p), 0.75); // e^x / (e^x + 1) with e^x = 3
    EXPECT_DOUBLE_EQ(map.survival(1, 2, p), 0.75);
    EXPECT_TRUE(map.isLogisticSurvival(0, 2));
    EXPECT_FALSE(map.isLogisticSurvival(0, 1));
    EXPECT_DOUBLE_EQ(map.capture(0, 1, p), 0.6);
    EXPECT_DOUBLE_EQ(map.capture(1, 1, p), 1.0);
    EXPECT_DOUBLE_EQ(map.capture(1, 2, p), 0.4);
    EXPECT_DOUBLE_EQ(map.lambda(0, p), 0.75);
    EXPECT_DOUBLE_EQ(map.lambda(1, p), 0.3);
}

TEST(ParameterMap, LogisticCellsStayFiniteAtExtremeValues)
{
    SingleReleaseParameterMap map(1, 2);
    map.constrainSurvival(0, 1);
    // e^800 overflows to infinity, and infinity over infinity would be NaN, so the plain ratio
    // cannot be used for large x. At -800 the exponential underflows to 0, which is the right
    // limit.
    EXPECT_DOUBLE_EQ(map.survival(0, 1, {800.0, 0.5, 0.5}), 1.0);
    EXPECT_DOUBLE_EQ(map.survival(0, 1, {-800.0, 0.5, 0.5}), 0.0);
}

TEST(ParameterMap, ReadsByPositionFromALongerVectorButNotPastItsEnd)
{
    SingleReleaseParameterMap map(1, 3); // 5 parameters, lambda is number 4
    EXPECT_DOUBLE_EQ(map.lambda(0, {0, 0, 0, 0, 0.25, 9, 9}), 0.25);
    try {
        // Four entries end at number 3, so reading lambda's number 4 must throw and not return a
        // stray value.
        map.lambda(0, {0.1, 0.2, 0.3, 0.4});
        FAIL() << "no out-of-range error";
    } catch (const std::out_of_range& e) {
        // The message is part of the contract here, not just the exception type.
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
    std::vector<double> short_(2, 0.0);
    // Writing has the same upper bound: a vector of two takes numbers 0 and 1 only.
    EXPECT_THROW(ParameterMap::assign(short_, 2, 1.0), std::out_of_range);
    ParameterMap::assign(short_, -1, 1.0); // a fixed cell is left alone
    ParameterMap::assign(short_, 1, 0.5);
    EXPECT_EQ(short_, (std::vector<double>{0.0, 0.5}));
}

} // namespace
