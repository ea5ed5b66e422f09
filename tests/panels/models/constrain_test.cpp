/*
 * Checks the grids in which survival and capture parameters are chosen for constraining, using
 * estimates with predictable values in place of computed ones. The fixture stores design, sites,
 * releases and roles, makes the dataset current and refreshes StudyIndex before a model is built.
 * The factories or the concrete classes then give a model, which shows NA until setEstimates()
 * hands it a FakeEstimates. The tests compare labels, cell texts and check boxes for each design,
 * then the handling of missing variances, estimates or dataset, and last the class the factories
 * choose.
 */
#include "../support/PanelModelTest.h"

#include "estimation/estimates/Estimates.h"
#include "panels/models/ConstrainIndexTableModels.h"
#include "panels/models/ConstrainModelFactory.h"
#include "panels/models/ConstrainTripleReleaseTableModels.h"
#include "panels/models/StudyIndex.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <memory>

#include <ostream>

namespace {

// Survival of release r at reach k is 0.r k (two digits), capture 0.5r k, lambda 0.9r; every
// variance 0.0004 (standard error 0.02).
class FakeEstimates : public sorel::Estimates {
public:
    // Sets the flag inherited from Estimates. The variance methods keep returning numbers either
    // way, so a model has to consult the flag to notice that variances are unavailable.
    explicit FakeEstimates(bool varianceUnavailable) { varianceUnavailable_ = varianceUnavailable; }
    // Releases count from 0 and reaches from 1, so the first release starts at 0.01 and the second
    // at 0.11. Each text in a cell thus tells which release and reach it was read from.
    double survival(int r, int k) const override { return 0.1 * r + 0.01 * k; }
    double survivalVariance(int, int) const override { return 0.0004; }
    double capture(int r, int k) const override { return 0.5 + 0.1 * r + 0.01 * k; }
    double captureVariance(int, int) const override { return 0.0004; }
    double lambda(int r) const override { return 0.9 + 0.01 * r; }
    double lambdaVariance(int) const override { return 0.0004; }
    bool survivalEquated() const override { return false; }
    bool hasCommonParameters() const override { return false; }
    bool correctionComplete() const override { return true; }
    // The values from here on are not available, so a model that read one of them by mistake would
    // not produce the expected numbers.
    double designSurvival() const override { return NotAvailable; }
    double designSurvivalVariance() const override { return NotAvailable; }
    double binSurvival(int, int, int) const override { return NotAvailable; }
    double binSurvivalVariance(int, int, int) const override { return NotAvailable; }
    double binCapture(int, int, int) const override { return NotAvailable; }
    double binCaptureVariance(int, int, int) const override { return NotAvailable; }
    double binLambda(int, int) const override { return NotAvailable; }
    double binLambdaVariance(int, int) const override { return NotAvailable; }
    int binCount(int) const override { return 0; }
};

QStringList cellTexts(const QAbstractItemModel& model)
{
    // One string per row. An empty cell still keeps its separators, so a row with only its first
    // column filled ends in " |  | ".
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.data(model.index(r, c)).toString();
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

class ConstrainTest : public PanelModelTest {
protected:
    void SetUp() override
    {
        // The base class sets up first, because the settings are written afterwards.
        PanelModelTest::SetUp();
        // Two digits for the estimate and three for its error give texts such as "0.01 (0.020)",
        // where 0.020 is the square root of 0.0004.
        SorelSettings::instance()->setValue(sorel::PrecisionEstKey, 2);
        SorelSettings::instance()->setValue(sorel::PrecisionErrKey, 3);
    }

    // Releases named A, B, ... with the given roles (0: none), the sites S0 .. S(sites - 1).
    int study(int studyType, bool virtualRelease, int sites, const QVector<int>& roles)
    {
        // The order counts: the design, sites, releases and roles are in place before the dataset
        // becomes current, and StudyIndex is refreshed last so that it sees all of them.
        setDesign(studyType, virtualRelease);
        const int dataset = datasetWithSites(sites);
        // The position in roles is the release's index in the estimates, and the value is its
        // role: 1 is V1, 2 is R1, 3 is R2 and 4 is R3.
        for (int r = 0; r < roles.size(); ++r) {
            const int release = addRelease(dataset, QString(QChar('A' + r)));
            if (roles[r] > 0)
                assignRole(roles[r], release);
        }
        SorelSettings::instance()->setValue(sorel::CurrentDatsetKey, dataset);
        StudyIndex::instance()->refresh();
        return dataset;
    }

    // The models get only a pointer to these. As fixture members they outlive the models, which
    // are local to the test bodies.
    FakeEstimates estimates{false};
    FakeEstimates withoutVariances{true};
};

struct LayoutCase {
    const char* name;
    int studyType;
    bool virtualRelease;
    int sites;
    QVector<int> roles;
    // Picks the factory: true for the survival grid, false for the capture grid.
    bool survival;
    QStringList rows;
    QStringList columns;
    // One entry per row in the format of cellTexts(), expected once the estimates are set.
    QStringList texts;
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConstrainLayouts : public ConstrainTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ConstrainLayouts, LabelsAndCellsOfTheDesign)
{
    const LayoutCase c = GetParam();
    const int dataset = study(c.studyType, c.virtualRelease, c.sites, c.roles);
    // The factory returns a raw pointer that the caller owns, and null for a design it does not
    // know, hence the assertion below.
    std::unique_ptr<ConstrainTableModel> model(c.survival ? createConstrainSurvivalModel(dataset)
                                                          : createConstrainCaptureModel(dataset));
    ASSERT_TRUE(model);
    EXPECT_EQ(headers(*model, Qt::Vertical), c.rows) << c.name;
    EXPECT_EQ(headers(*model, Qt::Horizontal), c.columns) << c.name;
    // Without estimates there is nothing to constrain: every cell reads NA and none offers a box,
    // even those that stay blank later on.
    EXPECT_TRUE(cellsWithBoxes(*model).empty());
    for (int r = 0; r < model->rowCount(); ++r)
        for (int col = 0; col < model->columnCount(); ++col)
            EXPECT_EQ(model->data(model->index(r, col)).toString(), QStringLiteral("NA"));
    model->setEstimates(&estimates);
    EXPECT_EQ(cellTexts(*model), c.texts) << c.name;
    // A cell is editable exactly when it has text, so the blank cells of releases that have not
    // yet entered the river section take no marks.
    for (int r = 0; r < model->rowCount(); ++r)
        for (int col = 0; col < model->columnCount(); ++col)
            EXPECT_EQ(model->isEditable(r, col), !model->cellText(r, col).isEmpty());
}

const QStringList pairedColumns{"A (R1)", "B (R2)"};

// Five sites give four reaches in the survival grid but five rows in the capture grid, whose last
// row shows lambda (0.90, 0.91) instead of a capture. A virtual release starts the rows one site
// later. In the triple design V1 lists its releases side by side in one cell, while R2 and R3
// start counting reaches at S2: in the row "S2 to S3" A is at its third reach (0.03) and C at its
// second (0.22).
INSTANTIATE_TEST_SUITE_P(
    Designs, ConstrainLayouts,
    ::testing::Values(LayoutCase{"paired survival",
                                 1,
                                 false,
                                 5,
                                 {2, 3},
                                 true,
                                 {"Release to S0", "S0 to S1", "S1 to S2", "S2 to S3"},
                                 pairedColumns,
                                 {"0.01 (0.020) | 0.11 (0.020)", "0.02 (0.020) | 0.12 (0.020)",
                                  "0.03 (0.020) | 0.13 (0.020)", "0.04 (0.020) | 0.14 (0.020)"}},
                      LayoutCase{"paired capture",
                                 1,
                                 false,
                                 5,
                                 {2, 3},
                                 false,
                                 {"S0", "S1", "S2", "S3", "S4 Survival*Capture"},
                                 pairedColumns,
                                 {"0.51 (0.020) | 0.61 (0.020)", "0.52 (0.020) | 0.62 (0.020)",
                                  "0.53 (0.020) | 0.63 (0.020)", "0.54 (0.020) | 0.64 (0.020)",
                                  "0.90 (0.020) | 0.91 (0.020)"}},
                      LayoutCase{"single with virtual release survival",
                                 0,
                                 true,
                                 4,
                                 {1},
                                 true,
                                 {"Release to S1", "S1 to S2"},
                                 {"A (V1)"},
                                 {"0.01 (0.020)", "0.02 (0.020)"}},
                      LayoutCase{"single with virtual release capture",
                                 0,
                                 true,
                                 4,
                                 {1},
                                 false,
                                 {"S1", "S2", "S3 Survival*Capture"},
                                 {"A (V1)"},
                                 {"0.51 (0.020)", "0.52 (0.020)", "0.90 (0.020)"}},
                      LayoutCase{"triple survival",
                                 2,
                                 true,
                                 6,
                                 {1, 1, 3, 4},
                                 true,
                                 {"S0 to S1", "S1 to S2", "Release to S2", "S2 to S3", "S3 to S4"},
                                 {"A, B (V1)", "C (R2)", "D (R3)"},
                                 {"0.01 (0.020), 0.11 (0.020) |  | ",
                                  "0.02 (0.020), 0.12 (0.020) |  | ",
                                  " | 0.21 (0.020) | 0.31 (0.020)",
                                  "0.03 (0.020), 0.13 (0.020) | 0.22 (0.020) | 0.32 (0.020)",
                                  "0.04 (0.020), 0.14 (0.020) | 0.23 (0.020) | 0.33 (0.020)"}},
                      LayoutCase{"triple capture",
                                 2,
                                 true,
                                 6,
                                 {1, 1, 3, 4},
                                 false,
                                 {"S1", "S2", "S3", "S4", "S5 Survival*Capture"},
                                 {"A, B (V1)", "C (R2)", "D (R3)"},
                                 {"0.51 (0.020), 0.61 (0.020) |  | ",
                                  "0.52 (0.020), 0.62 (0.020) | 0.71 (0.020) | 0.81 (0.020)",
                                  "0.53 (0.020), 0.63 (0.020) | 0.72 (0.020) | 0.82 (0.020)",
                                  "0.54 (0.020), 0.64 (0.020) | 0.73 (0.020) | 0.83 (0.020)",
                                  "0.90 (0.020), 0.91 (0.020) | 0.92 (0.020) | 0.93 (0.020)"}},
                      // A release outside the roles (E) is no design release: the V1 column still
                      // pools only A and B, and C and D keep their own columns.
                      LayoutCase{"triple capture with a release outside the roles",
                                 2,
                                 true,
                                 4,
                                 {1, 1, 3, 4, 0},
                                 false,
                                 {"S1", "S2", "S3 Survival*Capture"},
                                 {"A, B (V1)", "C (R2)", "D (R3)"},
                                 {"0.51 (0.020), 0.61 (0.020) |  | ",
                                  "0.52 (0.020), 0.62 (0.020) | 0.71 (0.020) | 0.81 (0.020)",
                                  "0.90 (0.020), 0.91 (0.020) | 0.92 (0.020) | 0.93 (0.020)"}}));

TEST_F(ConstrainTest, WithoutVariancesOnlyTheTripleCellsSayNa)
{
    const int paired = study(1, false, 3, {2, 3});
    ConstrainSurvivalTableModel pairedModel(paired);
    // The fake still returns 0.0004 as variance, so only its flag can make the error disappear.
    // The paired grid drops the brackets altogether.
    pairedModel.setEstimates(&withoutVariances);
    EXPECT_EQ(pairedModel.cellText(0, 1), QStringLiteral("0.11"));
    // This replaces the design and the current dataset, so the paired model has to be checked
    // before it.
    const int triple = study(2, true, 4, {1, 3, 4});
    ConstrainTripleReleaseSurvivalTableModel tripleModel(triple);
    tripleModel.setEstimates(&withoutVariances);
    // The triple grid keeps the brackets and writes a lower-case "na", unlike the "NA" for a
    // single variance that is not available.
    EXPECT_EQ(tripleModel.cellText(0, 0), QStringLiteral("0.01 (na)"));
}

TEST_F(ConstrainTest, AVarianceNotAvailableShowsNaForItsError)
{
    // Here the flag stays false and just the capture variances are missing, so each cell has to
    // decide for itself.
    struct NoCaptureVariance : FakeEstimates {
        NoCaptureVariance() : FakeEstimates(false) {}
        double captureVariance(int, int) const override { return NotAvailable; }
    } estimatesWithout;
    const int paired = study(1, false, 3, {2, 3});
    ConstrainCaptureTableModel pairedModel(paired);
    pairedModel.setEstimates(&estimatesWithout);
    EXPECT_EQ(pairedModel.cellText(0, 0), QStringLiteral("0.51 (NA)"));
    // With three sites row 2 is the lambda row. Its variance exists, so its error is still shown.
    EXPECT_EQ(pairedModel.cellText(2, 0), QStringLiteral("0.90 (0.020)"));
    const int triple = study(2, true, 4, {1, 3, 4});
    ConstrainTripleReleaseCaptureTableModel tripleModel(triple);
    tripleModel.setEstimates(&estimatesWithout);
    // Row 1 is S2, the first site after release for B in R2, so the value is 0.5 + 0.1 + 0.01 =
    // 0.61.
    EXPECT_EQ(tripleModel.cellText(1, 1), QStringLiteral("0.61 (NA)"));
}

TEST_F(ConstrainTest, NoEstimatesShowNaAndNoBoxes)
{
    for (int design : {1, 2}) {
        // The first release takes V1 in the triple design and R1 in the paired one; the others get
        // R2 and R3 in both.
        const int dataset = study(design, design == 2, 5, {design == 2 ? 1 : 2, 3, 4});
        for (bool survival : {true, false}) {
            std::unique_ptr<ConstrainTableModel> model(survival
                                                           ? createConstrainSurvivalModel(dataset)
                                                           : createConstrainCaptureModel(dataset));
            ASSERT_TRUE(model);
            model->setEstimates(&estimates);
            // Proves that boxes were there before the estimates are taken away, otherwise the
            // empty set below would say little.
            EXPECT_FALSE(cellsWithBoxes(*model).empty());
            // Null is a valid argument and brings back the state before any estimates were set.
            model->setEstimates(nullptr);
            EXPECT_EQ(model->data(model->index(0, 0)).toString(), QStringLiteral("NA"));
            EXPECT_TRUE(cellsWithBoxes(*model).empty());
        }
    }
}

TEST_F(ConstrainTest, WithoutDatasetNoEstimatesAreShown)
{
    setDesign(1, false);
    // The settings change comes before the refresh, so that StudyIndex no longer refers to a
    // dataset.
    SorelSettings::instance()->setValue(sorel::CurrentDatsetKey, -1);
    StudyIndex::instance()->refresh();
    ConstrainCaptureTableModel model(-1);
    model.setEstimates(&estimates);
    // Valid estimates were passed, yet the model reports none as long as it has no dataset.
    EXPECT_EQ(model.estimates(), nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ConstrainTest, ChecksToggleOnlyThroughTheCheckStateRole)
{
    const int dataset = study(1, false, 3, {2, 3});
    ConstrainSurvivalTableModel model(dataset);
    model.setEstimates(&estimates);
    // A rejected role must return false and also leave the check map without an entry.
    EXPECT_FALSE(model.setData(model.index(0, 0), true, Qt::DisplayRole));
    EXPECT_TRUE(model.checkMap().empty());
    click(model, 1, 1);
    // Only the clicked cell is marked; (0, 1) above it stays as it was.
    EXPECT_EQ(checkedCells(model), (Cells{{1, 1}}));
    EXPECT_EQ(model.settingsKey(), sorel::ConstrainSurvivalParamsKey);
    EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::BackgroundRole).isValid());
}

// The design is changed between calls while the dataset stays the same, so a factory that
// remembered its first choice would fail here.
TEST_F(ConstrainTest, FactoriesFollowTheStudyTypeOfEachCall)
{
    const int dataset = study(0, false, 3, {2});
    std::unique_ptr<ConstrainTableModel> single(createConstrainCaptureModel(dataset));
    // A single release study uses the same class that the tests above build for paired ones.
    EXPECT_TRUE(dynamic_cast<ConstrainCaptureTableModel*>(single.get()));
    setDesign(2, true);
    std::unique_ptr<ConstrainTableModel> triple(createConstrainSurvivalModel(dataset));
    EXPECT_TRUE(dynamic_cast<ConstrainTripleReleaseSurvivalTableModel*>(triple.get()));
    // An unknown study type gives null rather than a default grid, so callers have to check the
    // result.
    for (int other : {3, -1}) {
        setDesign(other, false);
        EXPECT_EQ(createConstrainSurvivalModel(dataset), nullptr);
        EXPECT_EQ(createConstrainCaptureModel(dataset), nullptr);
    }
}

} // namespace
