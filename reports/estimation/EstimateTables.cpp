// The estimate tables with one row per design release.
#include "reports/estimation/EstimationReport.h"

#include "estimation/estimates/Estimates.h"

#include <QTextCursor>
#include <QTextTable>

namespace {

// The same wording as in ConstraintLabeler::survivalLabel(), so a reach reads alike in the
// configuration and in the estimate tables.
const QString To = QStringLiteral(" to ");
const QString ReleaseTo = QStringLiteral("Release to ");
// Added to the title of the last capture column, whose values come from lambda() and not from
// capture().
const QString SurvivalCapture = QStringLiteral(" Survival*Capture");

} // namespace

// One pair of columns per survival reach. Every variance here comes through
// bootstrapSurvivalVariance(), so every s.e. title asks for the second mark. Column m counts from
// 0, while the estimates count reaches from 1.
void EstimationReport::writeSingleSurvival(QTextCursor& cursor)
{
    reloadDecimals();
    const Layout layout = Layout::read();
    const QStringList titles = layout.survivalReachTitles();
    const int reaches = titles.size();
    QTextTable* table = insertPairTable(cursor, layout, titles, QVector<bool>(titles.size(), true));
    // No table was made when there are no reaches; insertPairTable() has then written "NA" itself.
    if (table) {
        for (int k = 0; k < layout.releaseCount(); ++k)
            for (int m = 0; m < reaches; ++m) {
                const double estimate = estimates()->survival(k, m + 1);
                writePair(table, k, m, estimateText(estimate),
                          errorText(estimate, bootstrapSurvivalVariance(k, m + 1)), cellFormat);
            }
    }
    endTable(cursor);
}

// Two-release design: the first reach starts at the release, the later ones run from site to site.
// Sites A, B, C, D give "Release to A", "A to B" and "B to C"; the last site appears only in the
// capture table.
void EstimationReport::writePairedSurvival(QTextCursor& cursor)
{
    const Layout layout = Layout::read();
    const int reaches = layout.siteCount() - 1;
    QStringList titles;
    QVector<bool> second;
    for (int m = 0; m < reaches; ++m) {
        titles << (m == 0 ? ReleaseTo + layout.site(0) : layout.site(m - 1) + To + layout.site(m));
        // Has to follow the choice of variance below: only the first reach takes the bootstrapped
        // one, so only its title gets the second mark.
        second << (m == 0);
    }
    QTextTable* table = insertPairTable(cursor, layout, titles, second);
    if (table) {
        for (int k = 0; k < layout.releaseCount(); ++k)
            for (int m = 0; m < reaches; ++m) {
                const double estimate = estimates()->survival(k, m + 1);
                const double variance = m == 0 ? bootstrapSurvivalVariance(k, 1)
                                               : estimates()->survivalVariance(k, m + 1);
                writePair(table, k, m, estimateText(estimate), errorText(estimate, variance),
                          cellFormat);
            }
    }
    endTable(cursor);
}

// The V1 release and the other releases enter the river of reaches at different sites, so they
// share one set of columns and each leaves some of them as "---". With 5 active sites the columns
// are site 0 to 1, 1 to 2, release to 2, and 2 to 3. V1 fills them with its reaches 1, 2, none, 3;
// the others with none, none, 1, 2.
void EstimationReport::writeTripleSurvival(QTextCursor& cursor)
{
    const Layout layout = Layout::read();
    const int pairs = layout.siteCount() - 1;
    QStringList titles;
    QVector<bool> second;
    for (int q = 0; q < pairs; ++q) {
        if (q == 0)
            titles << layout.site(0) + To + layout.site(1);
        else if (q == 1)
            titles << layout.site(1) + To + layout.site(2);
        else if (q == 2)
            titles << ReleaseTo + layout.site(2);
        else
            titles << layout.site(q - 1) + To + layout.site(q);
        // Columns 0 and 2 hold the first reach of V1 and of the other releases, the one reach
        // whose variance can come from the bootstrap.
        second << (q == 0 || q == 2);
    }
    QTextTable* table = insertPairTable(cursor, layout, titles, second);
    if (table) {
        const QTextCharFormat flagged = flaggedCellFormat();
        const QString none = QStringLiteral("---");
        for (int k = 0; k < layout.releaseCount(); ++k) {
            const bool v1 = layout.isVirtualRelease(k);
            for (int q = 0; q < pairs; ++q) {
                // -1 marks a column that does not apply to this release. V1 skips column 2, so its
                // reach is q + 1 before that column and q after it; the others begin at column 2
                // with reach 1.
                int reach = -1;
                if (v1 && q != 2)
                    reach = q < 2 ? q + 1 : q;
                else if (!v1 && q >= 2)
                    reach = q - 1;
                if (reach < 0) {
                    writePair(table, k, q, none, none, cellFormat);
                    continue;
                }
                const bool firstReach = reach == 1;
                const double estimate = estimates()->survival(k, reach);
                const double variance = firstReach ? bootstrapSurvivalVariance(k, 1)
                                                   : estimates()->survivalVariance(k, reach);
                // The first reach of a release stands out in red; its standard error keeps the
                // normal format.
                writePair(table, k, q, estimateText(estimate), errorText(estimate, variance),
                          firstReach ? flagged : cellFormat);
            }
        }
    }
    endTable(cursor);
}

// Capture columns for the one- and two-release designs. With a virtual release the first active
// site is left out: sites A, B, C, D give columns B, C and D, otherwise all four. The last column
// is the combined survival and capture value.
void EstimationReport::writeCapture(QTextCursor& cursor)
{
    const Layout layout = Layout::read();
    const int firstSite = layout.virtualRelease ? 1 : 0;
    const int captureSites = layout.siteCount() - firstSite;
    QStringList titles;
    for (int i = 0; i < captureSites; ++i)
        titles << layout.site(i + firstSite) +
                      (i == captureSites - 1 ? SurvivalCapture : QString());
    QTextTable* table =
        insertPairTable(cursor, layout, titles, QVector<bool>(titles.size(), false));
    if (table) {
        for (int k = 0; k < layout.releaseCount(); ++k)
            for (int i = 0; i < captureSites; ++i) {
                // The last site has no capture estimate of its own here; lambda() and its variance
                // take that column.
                const bool last = i == captureSites - 1;
                const double estimate =
                    last ? estimates()->lambda(k) : estimates()->capture(k, i + 1);
                const double variance =
                    last ? estimates()->lambdaVariance(k) : estimates()->captureVariance(k, i + 1);
                writePair(table, k, i, estimateText(estimate), errorText(estimate, variance),
                          cellFormat);
            }
    }
    endTable(cursor);
}

// Like writeCapture(), but the columns start at the second active site, and releases other than V1
// have nothing to show there.
void EstimationReport::writeTripleCapture(QTextCursor& cursor)
{
    const Layout layout = Layout::read();
    const int pairs = layout.siteCount() - 1;
    QStringList titles;
    for (int t = 0; t < pairs; ++t)
        titles << layout.site(t + 1) + (t == pairs - 1 ? SurvivalCapture : QString());
    QTextTable* table =
        insertPairTable(cursor, layout, titles, QVector<bool>(titles.size(), false));
    if (table) {
        const QString none = QStringLiteral("---");
        for (int k = 0; k < layout.releaseCount(); ++k) {
            const bool v1 = layout.isVirtualRelease(k);
            for (int t = 0; t < pairs; ++t) {
                if (!v1 && t == 0) {
                    writePair(table, k, t, none, none, cellFormat);
                    continue;
                }
                const bool last = t == pairs - 1;
                // Capture indexes count from 1 at the first site that has a value for the release.
                // Column 1 is therefore capture 2 for V1 but capture 1 for the others.
                const int reach = v1 ? t + 1 : t;
                const double estimate =
                    last ? estimates()->lambda(k) : estimates()->capture(k, reach);
                const double variance =
                    last ? estimates()->lambdaVariance(k) : estimates()->captureVariance(k, reach);
                writePair(table, k, t, estimateText(estimate), errorText(estimate, variance),
                          cellFormat);
            }
        }
    }
    endTable(cursor);
}

// As writeSingleSurvival(), with reaches that all begin at the same starting point. Estimate and
// variance must both be the cumulative ones for reach m + 1.
void EstimationReport::writeCumulativeSurvival(QTextCursor& cursor)
{
    const Layout layout = Layout::read();
    const QStringList titles = layout.cumulativeReachTitles();
    const int reaches = titles.size();
    QTextTable* table = insertPairTable(cursor, layout, titles, QVector<bool>(titles.size(), true));
    if (table) {
        for (int k = 0; k < layout.releaseCount(); ++k)
            for (int m = 0; m < reaches; ++m) {
                const double estimate = estimates()->cumulativeSurvival(k, m + 1);
                writePair(table, k, m, estimateText(estimate),
                          errorText(estimate, bootstrapCumulativeVariance(k, m + 1)), cellFormat);
            }
    }
    endTable(cursor);
}

// The number of titles is also the number of survival reaches, which callers use to size their
// tables. Sites A, B, C, D give "Release to A", "A to B", "B to C", or with a virtual release "A
// to B", "B to C". With too few sites the list is empty.
QStringList EstimationReport::Layout::survivalReachTitles() const
{
    QStringList titles;
    const int reaches = siteCount() - (virtualRelease ? 2 : 1);
    for (int m = 0; m < reaches; ++m) {
        if (virtualRelease)
            titles << site(m) + To + site(m + 1);
        else
            titles << (m == 0 ? ReleaseTo + site(0) : site(m - 1) + To + site(m));
    }
    return titles;
}

// Has as many entries as survivalReachTitles(), but every reach starts at the same point: for A,
// B, C, D "Release to A", "Release to B", "Release to C", or with a virtual release "A to B", "A
// to C".
QStringList EstimationReport::Layout::cumulativeReachTitles() const
{
    QStringList titles;
    const int reaches = siteCount() - (virtualRelease ? 2 : 1);
    for (int m = 0; m < reaches; ++m)
        titles << (virtualRelease ? site(0) + To + site(m + 1) : ReleaseTo + site(m));
    return titles;
}
