#include "app/dialogs/DesignRadioButtons.h"

#include <QRadioButton>

int DesignRadioButtons::checkedDesign() const
{
    if (single->isChecked())
        return 0;
    if (paired->isChecked())
        return 1;
    return 2;
}

void DesignRadioButtons::check(int design) const
{
    (design == 0 ? single : design == 1 ? paired : triple)->setChecked(true);
}
