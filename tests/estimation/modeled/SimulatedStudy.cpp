/*
 * Simulates tagged fish one at a time and writes their detections as comma-separated text. One
 * seeded generator supplies the draws in file order, so adding a draw, or changing the order of
 * releases, lots or fish, changes the fish that follow. Both layouts are printed from the same
 * simulated codes and dates.
 */
#include "SimulatedStudy.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <limits>
#include <random>

namespace {

// Months, days and times carry no leading zeros: activation is written as 2010-4-1 9:30:0.
QString dateText(const QDateTime& date)
{
    return date.toString(QStringLiteral("yyyy-M-d h:m:s"));
}

} // namespace

bool SimulatedStudy::write(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    QStringList header = {QStringLiteral("Release"), QStringLiteral("Lot"), QStringLiteral("Tag"),
                          QStringLiteral("Activation"), QStringLiteral("Released")};
    if (perDetection) {
        header << QStringLiteral("Site") << QStringLiteral("Code") << QStringLiteral("Time");
    } else {
        for (const QString& site : sites)
            header << site;
        for (const QString& site : sites)
            header << site + QStringLiteral(" time");
    }
    out << header.join(QLatin1Char(',')) << '\n';

    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    const QDateTime released(QDate(2010, 4, 2), QTime(9, 30), Qt::UTC);
    const QDateTime activated = released.addDays(-1);
    int tagNumber = 0;
    for (const Release& release : releases) {
        for (const Lot& lot : release.lots) {
            for (int fish = 0; fish < lot.fish; ++fish) {
                // Without a tag life no draw is taken here, and an infinite life keeps the days <
                // tagDays test true.
                const double tagDays =
                    tagLife ? tagLife(uniform(random)) : std::numeric_limits<double>::infinity();
                QStringList codes;
                QStringList dates;
                double days = 1.0; // since activation
                bool alive = true;
                for (int s = 0; s < sites.size(); ++s) {
                    bool seen = false;
                    // Sites before the release's first one are written as not detected and use no
                    // draws; neither do sites after a death.
                    if (s >= release.firstSite && alive) {
                        alive = uniform(random) < survival[s];
                        // The factor runs from 0.8 to 1.2, so a 5-day reach takes 4 to 6 days.
                        days += travelDays[s] * (0.8 + 0.4 * uniform(random));
                        // The detection draw is skipped for a fish that died on this reach, so the
                        // number of draws varies from fish to fish.
                        seen = alive && uniform(random) < detection[s] && days < tagDays;
                    }
                    codes << (seen ? QStringLiteral("1") : QStringLiteral("0"));
                    dates << (seen ? dateText(activated.addSecs(qint64(days * 86400.0)))
                                   : QString());
                }
                // The two names go in with one call, so a place marker inside the release name is
                // not filled with the lot name.
                const QString tag = QStringLiteral("%1,%2,F%3,%4,%5")
                                        .arg(release.name, lot.name)
                                        .arg(++tagNumber, 6, 10, QLatin1Char('0'))
                                        .arg(dateText(activated), dateText(released));
                if (perDetection) {
                    for (int s = 0; s < sites.size(); ++s)
                        out << tag << ',' << sites[s] << ',' << codes[s] << ',' << dates[s] << '\n';
                } else {
                    out << tag << ',' << codes.join(QLatin1Char(',')) << ','
                        << dates.join(QLatin1Char(',')) << '\n';
                }
            }
        }
    }
    return out.status() == QTextStream::Ok;
}
