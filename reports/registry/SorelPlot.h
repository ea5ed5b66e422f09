#pragma once

#include "framework/plot/ZorPlot.h"

#include <QString>
#include <QStringList>

namespace sorel {

// The application's plot base: a plot that redraws itself for its current selection and writes
// one PNG image per possible selection under a file-name prefix.
class SorelPlot : public zor::ZorPlot {
public:
    // Redraws the plot for the selection its panel set.
    virtual void refresh() = 0;
    // Writes prefix + "_" + short name + "_" + selection + ".png" for every selection, at
    // width x height in the plot-file size rule of the plot base, each image whole or not at
    // all. Returns the files that could not be written.
    virtual QStringList exportImages(const QString& prefix, int width, int height) = 0;
};

} // namespace sorel
