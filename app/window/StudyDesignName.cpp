/*
 * Turns a study design number into its display name and background colour through two separate
 * switches. Both accept any int and fall to a default, and a design added to one needs a case in
 * the other too.
 */
#include "app/window/StudyDesignName.h"

#include "studydb/settings/StudyType.h"

QString studyDesignName(int design)
{
    switch (design) {
    case sorel::SingleReleaseStudy:
        return QStringLiteral("Single Release");
    case sorel::PairedReleaseStudy:
        return QStringLiteral("Paired Release");
    case sorel::TripleReleaseStudy:
        return QStringLiteral("VIPRE");
    default:
        return QStringLiteral("NA");
    }
}

QColor studyDesignColor(int design)
{
    switch (design) {
    case sorel::SingleReleaseStudy:
        return QColor(255, 254, 204);
    case sorel::PairedReleaseStudy:
        return QColor(204, 230, 255);
    case sorel::TripleReleaseStudy:
        return QColor(230, 255, 204);
    default:
        return QColor();
    }
}
