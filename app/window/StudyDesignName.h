#pragma once

#include <QColor>
#include <QString>

// The name of a study design (a sorel::StudyType): "Single Release", "Paired Release", "VIPRE";
// "NA" for any other value.
QString studyDesignName(int design);

// The colour at the top of the window's background for a design; invalid for an unknown design.
QColor studyDesignColor(int design);
