#pragma once

#include <QString>
#include <QWidget>

class QAbstractButton;
class QPrinter;

namespace zor {

// Base of the panels shown in sub-windows: the main window drives any panel
// through these operations without knowing its class. Every operation does
// nothing in the base.
class ZorSubWidget : public QWidget {
public:
    enum SaveFileKind { PlotImageFile = 0, ReportFile = 1 };

    explicit ZorSubWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // When a panel has one, its clicked() closes the sub-window.
    virtual QAbstractButton* doneButton();
    virtual QWidget* extraWidget();
    virtual void loadDataset(int datasetId);
    virtual void updateWidget();
    virtual void print(QPrinter* printer);
    // Asks for a file name and exports the panel's plot; returns the name of the file
    // written, empty when cancelled or when it could not be written (the user was told).
    virtual QString savePlot(const QString& baseName, int width, int height);

    // Asks where to save a plot image or a report file, proposing the default
    // name with the kind's extension; empty when cancelled or for another kind.
    QString getSaveFileName(int kind, const QString& defaultName);
};

} // namespace zor
