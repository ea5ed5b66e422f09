#pragma once

#include "panels/mixing/MixingWidget.h"
#include "ui_PairedReleaseMixingWidget.h"
#include "ui_SingleReleaseMixingWidget.h"
#include "ui_TripleReleaseMixingWidget.h"

// The mixing panel of the single-release design: no offsets.
class SingleReleaseMixingWidget : public MixingWidget, private Ui_SingleReleaseMixingWidget {
    Q_OBJECT

public:
    explicit SingleReleaseMixingWidget(sorel::MixingPlot* plot);

public slots:
    void updatePlot() override;
};

// The paired-release design: the R2 offset, stored in r2offset as it is edited.
class PairedReleaseMixingWidget : public MixingWidget, private Ui_PairedReleaseMixingWidget {
    Q_OBJECT

public:
    explicit PairedReleaseMixingWidget(sorel::MixingPlot* plot);
    QSpinBox* r2OffsetSpin() const { return r2OffsetSpin_; }

public slots:
    void updatePlot() override;
};

// The triple-release design: the R2 and R3 offsets, stored in r2offset and r3offset.
class TripleReleaseMixingWidget : public MixingWidget, private Ui_TripleReleaseMixingWidget {
    Q_OBJECT

public:
    explicit TripleReleaseMixingWidget(sorel::MixingPlot* plot);
    QSpinBox* r2OffsetSpin() const { return r2OffsetSpin_; }
    QSpinBox* r3OffsetSpin() const { return r3OffsetSpin_; }

public slots:
    void updatePlot() override;
};

// The mixing panel of the current design (study_type); null for an unknown design. The caller
// owns it.
MixingWidget* createMixingWidget(sorel::MixingPlot* plot);
