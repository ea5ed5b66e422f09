/*
 * Checks the text form of optimizer settings: a type number followed by key=value fields,
 * separated by semicolons. The parameterised suite takes each type's default text through the
 * factory and back through toString, then does the same with edited values and restores the
 * defaults. The plain tests feed partial, repeated, malformed or reordered settings to single
 * optimizers and read the result through their getters. The factory tests cover texts with only a
 * type and types it does not know, for which Fletch steps in. No objective is minimised here.
 */
#include "numerics/optimize/DirectionSetOptimizer.h"
#include "numerics/optimize/FletchOptimizer.h"
#include "numerics/optimize/OptimizerFactory.h"
#include "numerics/optimize/QuasiNewtonOptimizer.h"
#include "numerics/optimize/SimplexOptimizer.h"

#include <gtest/gtest.h>

namespace {

// One row per type, all at default settings. The description carries the same fields as the text,
// but opens with the name instead of the number and separates them with a comma and a space.
struct DefaultForm {
    int type;
    const char* name;
    const char* text;
    const char* description;
};

class DefaultTextForm : public ::testing::TestWithParam<DefaultForm> {};

TEST_P(DefaultTextForm, MatchesTheStoredSettingForm)
{
    const DefaultForm& form = GetParam();
    const auto optimizer = zor::createOptimizer(form.type);
    EXPECT_EQ(optimizer->type(), form.type);
    EXPECT_EQ(optimizer->name(), QString::fromLatin1(form.name));
    // Compared with a literal, so a renamed key, a new field order or another number format fails
    // here before it breaks settings already stored.
    EXPECT_EQ(optimizer->toString(), QString::fromLatin1(form.text));
    EXPECT_EQ(optimizer->description(), QString::fromLatin1(form.description));
}

TEST_P(DefaultTextForm, RoundTripsThroughTheFactory)
{
    const DefaultForm& form = GetParam();
    const auto optimizer = zor::createOptimizerFromString(QString::fromLatin1(form.text));
    EXPECT_EQ(optimizer->type(), form.type);
    EXPECT_EQ(optimizer->toString(), QString::fromLatin1(form.text));
}

TEST_P(DefaultTextForm, EditedValuesRoundTripWithSixSignificantDigits)
{
    const DefaultForm& form = GetParam();
    auto optimizer = zor::createOptimizer(form.type);
    QStringList values;
    // The first parameter of every type is its integer cap; the rest are real numbers and get more
    // digits than the text keeps.
    for (int i = 0; i < optimizer->parameterNames().size(); ++i)
        values << (i == 0 ? QStringLiteral("37") : QStringLiteral("0.123456789"));
    optimizer->setParameters(optimizer->parameterNames(), values);
    const QString text = optimizer->toString();
    EXPECT_TRUE(text.contains(QStringLiteral("=37;")));
    // Six significant digits turn 0.123456789 into 0.123457.
    EXPECT_TRUE(text.endsWith(QStringLiteral("=0.123457")));

    const auto copy = zor::createOptimizerFromString(text);
    EXPECT_EQ(copy->type(), form.type);
    EXPECT_EQ(copy->toString(), text);
    // The values compare as strings, so digits dropped from the text do not count as a difference.
    EXPECT_EQ(copy->parameterValues(), optimizer->parameterValues());

    // Every field was edited away from its default, so one that restoreDefaults missed would show
    // up in the text.
    copy->restoreDefaults();
    EXPECT_EQ(copy->toString(), QString::fromLatin1(form.text));
}

INSTANTIATE_TEST_SUITE_P(
    AllTypes, DefaultTextForm,
    ::testing::Values(
        DefaultForm{0, "Fletch", "0;maxIterations=200;stepSize=1e-06;precision=1e-06",
                    "Fletch, maxIterations=200, stepSize=1e-06, precision=1e-06"},
        DefaultForm{1, "Quasi-Newton", "1;maxIterations=200;gradConv=1e-08",
                    "Quasi-Newton, maxIterations=200, gradConv=1e-08"},
        DefaultForm{2, "Direction Set (Powell's)", "2;maxIterations=200;funcTolerance=1e-08",
                    "Direction Set (Powell's), maxIterations=200, funcTolerance=1e-08"},
        DefaultForm{3, "Simplex",
                    "3;maxFuncEvalualtions=5000;convergenceTolerance=1e-08;stepSize=0.1",
                    "Simplex, maxFuncEvalualtions=5000, convergenceTolerance=1e-08, "
                    "stepSize=0.1"}));

TEST(OptimizerText, FromStringChangesOnlyTheNamedKeysAndKeepsCurrentValues)
{
    zor::SimplexOptimizer simplex;
    simplex.fromString(QStringLiteral("3;stepSize=0.5;maxFuncEvalualtions=100"));
    // Names one key only. The 100 and 0.5 set before differ from the defaults 5000 and 0.1, so a
    // reset to defaults would be noticed.
    simplex.fromString(QStringLiteral("3;convergenceTolerance=0.001"));
    EXPECT_EQ(simplex.maxFuncEvaluations(), 100);
    EXPECT_DOUBLE_EQ(simplex.convergenceTolerance(), 0.001);
    EXPECT_DOUBLE_EQ(simplex.stepSize(), 0.5);
}

TEST(OptimizerText, LastOfARepeatedKeyWinsAndUnknownOrMalformedFieldsAreIgnored)
{
    zor::FletchOptimizer fletch;
    // Ignored here: MaxIterations (wrong case), gradConv (a Quasi-Newton key), maxIterations
    // without a value, and the empty fields at the end. Of the two precisions the later, 0.02,
    // stays.
    fletch.fromString(QStringLiteral("0;precision=0.01;MaxIterations=5;gradConv=3;"
                                     "maxIterations;precision=0.02;maxIterations=40;;"));
    EXPECT_EQ(fletch.maxIterations(), 40);
    EXPECT_DOUBLE_EQ(fletch.precision(), 0.02);
    EXPECT_DOUBLE_EQ(fletch.stepSize(), 1e-6);
}

TEST(OptimizerText, ValuesThatDoNotConvertBecomeZero)
{
    zor::QuasiNewtonOptimizer quasiNewton;
    // 12.5 is not an integer and is not cut to 12. A failed conversion stores 0 in place of the
    // default instead of leaving the setting alone.
    quasiNewton.fromString(QStringLiteral("1;maxIterations=12.5;gradConv=abc"));
    EXPECT_EQ(quasiNewton.maxIterations(), 0);
    EXPECT_DOUBLE_EQ(quasiNewton.gradConv(), 0.0);
    EXPECT_EQ(quasiNewton.toString(), QStringLiteral("1;maxIterations=0;gradConv=0"));
}

TEST(OptimizerText, SetParametersMatchesKeysExactlyAndPairsByIndex)
{
    zor::DirectionSetOptimizer directionSet;
    // The unmatched maxiterations still uses up its position: 7 is paired with it and dropped, and
    // maxIterations gets 9.
    directionSet.setParameters({QStringLiteral("funcTolerance"), QStringLiteral("maxiterations"),
                                QStringLiteral("maxIterations")},
                               {QStringLiteral("2e-5"), QStringLiteral("7"), QStringLiteral("9")});
    EXPECT_EQ(directionSet.maxIterations(), 9);
    EXPECT_DOUBLE_EQ(directionSet.funcTolerance(), 2e-5);
    // Values come back in the optimizer's own order, cap first, not in the order they were set.
    EXPECT_EQ(directionSet.parameterValues(),
              (QStringList{QStringLiteral("9"), QStringLiteral("2e-05")}));
}

TEST(OptimizerFactory, TypeOnlyTextGivesTheDefaults)
{
    EXPECT_EQ(zor::createOptimizerFromString(QStringLiteral("0"))->toString(),
              QStringLiteral("0;maxIterations=200;stepSize=1e-06;precision=1e-06"));
    EXPECT_EQ(zor::createOptimizerFromString(QStringLiteral("3"))->toString(),
              QStringLiteral("3;maxFuncEvalualtions=5000;convergenceTolerance=1e-08;stepSize=0.1"));
}

TEST(OptimizerFactory, UnknownTypesGiveFletch)
{
    // -1 and 4 lie just outside the known types 0 to 3.
    for (int type : {-1, 4, 99})
        EXPECT_EQ(zor::createOptimizer(type)->type(), 0) << type;
    EXPECT_EQ(zor::createOptimizerFromString(QString())->type(), 0);
    // The fields are still read after the fallback: the cap becomes 3, and the text is written
    // back with type 0, not 7.
    EXPECT_EQ(zor::createOptimizerFromString(QStringLiteral("7;maxIterations=3"))->toString(),
              QStringLiteral("0;maxIterations=3;stepSize=1e-06;precision=1e-06"));
}

TEST(OptimizerFactory, ANonNumericTypeGivesFletchReadingItsOwnKeysOnly)
{
    // A name is not accepted in place of the number. Fletch takes over, skips the Simplex key
    // convergenceTolerance and applies maxIterations=17.
    const auto optimizer = zor::createOptimizerFromString(
        QStringLiteral("simplex;convergenceTolerance=0.5;maxIterations=17"));
    EXPECT_EQ(optimizer->type(), 0);
    EXPECT_EQ(optimizer->toString(),
              QStringLiteral("0;maxIterations=17;stepSize=1e-06;precision=1e-06"));
}

} // namespace
