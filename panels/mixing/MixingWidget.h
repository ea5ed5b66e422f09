#pragma once

#include "framework/mainwindow/ZorSubWidget.h"

#include <QMap>

class QComboBox;
class QFrame;
class QPushButton;

namespace sorel {
class MixingPlot;
}

// The "Mixing" panel: the mixing plot for the detection site chosen in the panel's combo box.
// The design's panel adds the release time offsets it lets the user enter.
class MixingWidget : public zor::ZorSubWidget {
    Q_OBJECT

public:
    explicit MixingWidget(sorel::MixingPlot* plot);

    QAbstractButton* doneButton() override;
    // Refills the site combo box with every site of the dataset, which redraws the first.
    void loadDataset(int datasetId) override;
    void print(QPrinter* printer) override;
    // Empty when cancelled, without a plot, or when the image could not be written: then a
    // critical box names the file.
    QString savePlot(const QString& baseName, int width, int height) override;

    sorel::MixingPlot* plot() const { return plot_; }

public slots:
    void updateWidget() override;
    virtual void updatePlot() = 0;

protected:
    // Called by the design's constructor once its form is built: places the plot, connects the
    // combo box, and loads the current dataset.
    void setUpForm(QFrame* plotFrame, QComboBox* siteCombo, QPushButton* done);
    // Redraws the plot for the chosen site with these offsets (release-group code to hours),
    // its curves read in the background. A panel hidden since it was shown redraws when shown
    // again.
    void drawSite(const QMap<int, int>& offsets);
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    sorel::MixingPlot* plot_;
    QComboBox* siteCombo_ = nullptr;
    QPushButton* done_ = nullptr;
    bool hidden_ = false;
    bool drawWhenShown_ = false;
};
