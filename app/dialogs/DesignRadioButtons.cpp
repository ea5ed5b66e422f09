/*
 * Converts between a study-design number and three radio buttons owned elsewhere. The triple
 * design is the fallback in both directions, so check(7) followed by checkedDesign() gives 2.
 */
#include "app/dialogs/DesignRadioButtons.h"

#include "studydb/settings/StudyType.h"

#include <QRadioButton>

int DesignRadioButtons::checkedDesign() const
{
    if (single->isChecked())
        return sorel::SingleReleaseStudy;
    if (paired->isChecked())
        return sorel::PairedReleaseStudy;
    return sorel::TripleReleaseStudy;
}

void DesignRadioButtons::check(int design) const
{
    (design == sorel::SingleReleaseStudy   ? single
     : design == sorel::PairedReleaseStudy ? paired
                                           : triple)
        ->setChecked(true);
}
