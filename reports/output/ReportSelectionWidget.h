#pragma once

#include "ui_ReportSelectionWidget.h"

#include <QModelIndex>
#include <QWidget>

class QPushButton;

namespace sorel {

class OutputSelectionModel;

// The "Output Report Selection" panel: the user ticks outputs in the report generator's tree,
// picks a folder and presses "Create Reports", which only announces the file-name prefix; the
// window writes the outputs. Ticks and folder are stored when reports are created after a
// change.
class ReportSelectionWidget : public QWidget {
    Q_OBJECT

public:
    // model: the output tree shown (not owned).
    explicit ReportSelectionWidget(OutputSelectionModel* model, QWidget* parent = nullptr,
                                   Qt::WindowFlags flags = Qt::WindowFlags());

    QPushButton* doneButton() const { return doneButton_; }
    QPushButton* createReportsButton() const { return createReportsButton_; }
    // Folder + "/" + the dataset name up to its first ".".
    QString prefix() const;
    bool isChanged() const { return changed_; }

    Ui_ReportSelectionWidget ui;

signals:
    void exportRequested(const QString& prefix);

public slots:
    void onDirectoryTool();
    void onCreateReports();
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void onDatasetChanged();

private:
    OutputSelectionModel* model_;
    bool changed_ = false;
    QString datasetBaseName_;
    QPushButton* createReportsButton_ = nullptr;
    QPushButton* doneButton_ = nullptr;
};

} // namespace sorel
