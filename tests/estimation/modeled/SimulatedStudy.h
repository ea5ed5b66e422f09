#pragma once

#include <QString>
#include <QVector>

#include <functional>

// A capture-history file of simulated tagged fish with a header line, in the one-line-per-tag
// layout or, with perDetection, one line per tag and site (code 0 and no time where the fish was
// not detected). Every fish of a release starts at the release's first site index, survives each
// reach to site s with chance survival[s] (travelling travelDays[s] days, +-20 %), and is detected
// at a site it reaches alive with chance detection[s] when its tag still works (tag life drawn by
// tagLife, in days since activation; without it tags never fail). Activation is one day before
// release. The same seed gives the same file.
struct SimulatedStudy {
    struct Lot {
        QString name;
        int fish;
    };
    struct Release {
        QString name;
        QVector<Lot> lots;
        int firstSite = 0; // 2: released below the second site, as R2 and R3 of the triple design
    };

    QVector<QString> sites;
    QVector<double> survival;   // per site: the reach that ends there
    QVector<double> detection;  // per site
    QVector<double> travelDays; // per site: days of the reach that ends there
    QVector<Release> releases;
    std::function<double(double uniform)> tagLife; // inverse distribution of tag life (days)
    unsigned seed = 1;
    bool perDetection = false;

    // Writes the file; false when it cannot be written.
    bool write(const QString& path) const;
};
