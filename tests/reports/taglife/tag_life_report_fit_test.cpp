// The tag-life correction report's fit summary (parameters with standard errors, the Hessian of
// a fit without variances) and its notes on the virtual release.
#include "../support/ReportTest.h"

#include "estimation/taglife/SurvivalFunction.h"
#include "estimation/taglife/TagLifeCorrectionI.h"
#include "reports/taglife/TagLifeCorrectionReport.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QTextTable>

#include <limits>
#include <map>
#include <memory>
#include <ostream>

namespace {

// Every cell known, factor 0.9 with variance 0.0001.
class CompleteCorrection : public sorel::TagLifeCorrectionI {
public:
    // Being the same for every cell, the answer leaves nothing to print as "NA", so the note on
    // missing corrections must stay away.
    double correction(int, int, int) const override { return 0.9; }
    double correctionVariance(int, int, int) const override { return 0.0001; }
    double correctionCovariance(int, int, int, int, int, int) const override { return 0.0; }
    bool isComplete() const override { return true; }
};

// A fitted curve whose parameters, variances and covariance a test chooses.
class ChosenCurve : public sorel::SurvivalFunction {
public:
    ChosenCurve() : SurvivalFunction(0) {}

    QString name() const override { return QStringLiteral("Weibull2"); }
    // Names, parameters, variances and the rows and columns of the matrix share one order: index 0
    // is alpha, index 1 is beta.
    QStringList parameterNames() const override { return {"alpha", "beta"}; }
    // The report prints these as "2.5" and "0.004" even with two decimals set for estimates, which
    // would have made the second "0.00".
    QVector<double> parameters() const override { return {2.5, 0.004}; }
    QVector<double> parameterVariances() const override { return variances; }
    zor::Matrix<double> covariance() const override { return matrix; }
    // The report works on its own copies of the curves, so a clone must carry the chosen variances
    // and matrix; the implicit copy constructor copies both.
    std::unique_ptr<SurvivalFunction> clone() const override
    {
        return std::make_unique<ChosenCurve>(*this);
    }
    double value(double) const override { return 1.0; }
    void fitAndStore(const QVector<double>&) override {}
    bool fit(const QVector<double>&) override { return true; }
    void restore() override {}
    double meanTagLife() const override { return 30.0; }
    double meanTagLifeStandardError() const override { return 1.0; }
    // Rounds to "-123.46" at the two decimals the test sets.
    double logLikelihood() const override { return -123.45678; }

    QVector<double> variances;
    zor::Matrix<double> matrix;
};

// One choice of variances with the texts and the Hessian section expected from it.
struct FitCase {
    // Also becomes the end of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    QVector<double> variances;
    QStringList values; // of alpha and beta
    // Whether the report must show the Hessian; when false, both its heading and its table must be
    // absent.
    bool hessian;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FitCase. Without it a failure would show the struct's raw bytes.
void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.name;
}

class TagLifeFitSummaryTest : public ReportTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(TagLifeFitSummaryTest, ParametersWithStandardErrors)
{
    const FitCase& c = GetParam();
    loadDesign(0);
    SorelSettings::instance()->setValue(sorel::PrecisionEstKey, 2);
    SorelSettings::instance()->setValue(sorel::TagLifeBootstrapIterationsUsedKey, 250);
    const int lab = addTagLifeDataset(QStringLiteral("Lab"));
    // The dataset row and the curve's name() agree, so the "Fit Curve: " check holds whichever of
    // the two the report prints.
    exec("UPDATE tag_life_datasets SET survival_curve = 'Weibull2'");
    auto curve = std::make_unique<ChosenCurve>();
    curve->variances = c.variances;
    // Symmetric, with different values on the diagonal, so that exchanged rows or columns would
    // show in the cells.
    curve->matrix = zor::Matrix<double>(2, 2, 0.0);
    curve->matrix(0, 0) = 4.0;
    curve->matrix(0, 1) = -0.5;
    curve->matrix(1, 0) = -0.5;
    curve->matrix(1, 1) = 0.25;
    std::map<int, std::unique_ptr<sorel::SurvivalFunction>> curves;
    // The key ties the curve to its dataset, whose name the report prints above the fit summary.
    curves[lab] = std::move(curve);
    CompleteCorrection correction;
    TagLifeCorrectionReport report(nullptr);
    report.setInputs(&correction, curves);
    report.run();
    const ReportReading doc(report.html());

    EXPECT_TRUE(doc.hasLine(QStringLiteral("Tag Life Dataset: Lab")));
    const int fit = doc.tableWith(0, 0, QStringLiteral("Fit Curve: "));
    ASSERT_GE(fit, 0);
    EXPECT_EQ(QStringLiteral("Weibull2"), doc.cell(fit, 0, 1));
    EXPECT_EQ(QStringLiteral("-123.46"), doc.cell(fit, 1, 1));
    EXPECT_EQ(QStringLiteral("Bootstrap iterations: "), doc.cell(fit, 2, 0));
    EXPECT_EQ(QStringLiteral("250"), doc.cell(fit, 2, 1));

    EXPECT_TRUE(doc.hasLine(QStringLiteral("Parameters: ")));
    const int parameters = doc.tableWith(0, 0, QStringLiteral("alpha: "));
    ASSERT_GE(parameters, 0);
    EXPECT_EQ(QStringLiteral("beta: "), doc.cell(parameters, 1, 0));
    EXPECT_EQ(c.values[0], doc.cell(parameters, 0, 1));
    EXPECT_EQ(c.values[1], doc.cell(parameters, 1, 1));

    EXPECT_EQ(c.hessian, doc.hasLine(QStringLiteral("Tag Life Parameters Hessian: ")));
    // The Hessian table has no label cells, so it is found by its first value, 4.0, which prints
    // without decimals.
    const int hessian = doc.tableWith(0, 0, QStringLiteral("4"));
    EXPECT_EQ(c.hessian, hessian >= 0);
    // The check above does not end the test when it fails, so the index is tested again before it
    // is used.
    if (c.hessian && hessian >= 0) {
        // The Hessian comes directly after the parameters, with no table between them.
        EXPECT_EQ(parameters + 1, hessian);
        EXPECT_EQ(QStringLiteral("-0.5"), doc.cell(hessian, 0, 1));
        EXPECT_EQ(QStringLiteral("-0.5"), doc.cell(hessian, 1, 0));
        EXPECT_EQ(QStringLiteral("0.25"), doc.cell(hessian, 1, 1));
    }
}

// In Computed, 0.04 gives 0.2 and 2.5e-7 gives 0.0005. Variances of -1 stand for not computed:
// both errors read "NA" and the Hessian is shown instead. A NaN makes only its own parameter "NA";
// beta still gets 0.3 from 0.09, and no Hessian appears.
INSTANTIATE_TEST_SUITE_P(
    Variances, TagLifeFitSummaryTest,
    ::testing::Values(
        // The square roots of the variances, never the variances themselves.
        FitCase{"Computed", {0.04, 2.5e-7}, {"2.5 (0.2)", "0.004 (0.0005)"}, false},
        FitCase{"NotComputed", {-1.0, -1.0}, {"2.5 (NA)", "0.004 (NA)"}, true},
        FitCase{"NotANumber",
                {std::numeric_limits<double>::quiet_NaN(), 0.09},
                {"2.5 (NA)", "0.004 (0.3)"},
                false}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// A design, loaded with or without the virtual release, and the headings and notes expected from
// it.
struct NotesCase {
    const char* name;
    int design;
    bool virtualRelease;
    // The complete headings from column 3 on, marks included.
    QStringList siteColumns;
    // Notes that must appear; the test requires the remaining known ones to be absent.
    QStringList notes;
};

// Makes a failure name the case; like the overload for FitCase, it is found through the namespace
// of its argument.
void PrintTo(const NotesCase& c, std::ostream* os)
{
    *os << c.name;
}

class TagLifeNotesTest : public ReportTest, public ::testing::WithParamInterface<NotesCase> {};

// With the first site as the virtual release the site columns count from D0, the later ones
// carry the first mark, and the notes say what the probabilities are conditional on.
TEST_P(TagLifeNotesTest, VirtualReleaseNotes)
{
    const NotesCase& c = GetParam();
    loadDesign(c.design, c.virtualRelease);
    CompleteCorrection correction;
    TagLifeCorrectionReport report(nullptr);
    report.setInputs(&correction, {});
    report.run();
    const ReportReading doc(report.html());
    const int table = doc.tableWith(1, 0, QStringLiteral("Group"));
    ASSERT_GE(table, 0);
    QStringList columns;
    // Columns 0 to 2 hold the release, group and bin, so the sites start at 3. Comparing the
    // collected list also checks how many there are.
    for (int j = 3; j < doc.table(table)->columns(); ++j)
        columns << doc.cell(table, 1, j);
    EXPECT_EQ(c.siteColumns, columns);

    // Lines are compared whole, so the leading spaces and the double space after "only," matter,
    // and a case has to repeat a text exactly for it to count as expected.
    const QStringList all{
        QStringLiteral("    *") +
            QStringLiteral(" Probabilities are conditional on tag being active at D0."),
        QStringLiteral("    *") + QStringLiteral(" For V1 only,  probabilities are conditional on "
                                                 "tag being active at D0."),
        QStringLiteral("    For R2 and R3, the tag-life probabilities are unconditional.")};
    // Checks both directions: an expected note must be there and any other must not.
    for (const QString& note : all)
        EXPECT_EQ(c.notes.contains(note), doc.hasLine(note)) << note.toStdString();
    // Every cell has data: no note on missing corrections.
    EXPECT_FALSE(doc.plainText().contains(QStringLiteral("NAs indicate")));
}

// The virtual release renames the columns without removing one: three sites read D1 to D3 without
// it and D0 to D2 with it. In the triple design the condition holds for V1 only, so a second note
// covers R2 and R3.
INSTANTIATE_TEST_SUITE_P(
    Designs, TagLifeNotesTest,
    ::testing::Values(
        NotesCase{"SingleWithoutVirtualRelease", 0, false, {"D1", "D2", "D3"}, {}},
        NotesCase{"SingleWithVirtualRelease",
                  0,
                  true,
                  {"D0", "D1*", "D2*"},
                  {"    * Probabilities are conditional on tag being active at D0."}},
        NotesCase{"Triple",
                  2,
                  true,
                  {"D0", "D1*", "D2*", "D3*"},
                  {"    * For V1 only,  probabilities are conditional on tag being active at D0.",
                   "    For R2 and R3, the tag-life probabilities are unconditional."}}),
    [](const ::testing::TestParamInfo<NotesCase>& info) { return std::string(info.param.name); });

} // namespace
