#pragma once

#include "ui_SorelSettingsWidget.h"

#include <QVector>
#include <QWidget>

// The "Settings" panel: report decimals, the pixel size of exported plots, bootstrap
// iterations and the switch that turns tag-life corrections off. Edits stay in the fields
// until Apply, which writes all of them; the stored values are read afresh for every
// comparison. Each time the panel is shown, and each time it is enabled again after a run, it
// shows the stored values again unless the user has edits in it not applied, so a setting
// written elsewhere (the iterations a bootstrap asked for) shows. Apply writes the fields
// together and signals a change once they are in the study database; when the database refuses
// them it signals nothing and Apply is enabled again.
class SorelSettingsWidget : public QWidget, public Ui_SorelSettingsWidget {
    Q_OBJECT

public:
    SorelSettingsWidget();

    // Whether any field differs from its stored setting.
    bool hasUnappliedChanges() const;

public slots:
    void onApplyClicked();
    // Discards the edits.
    void onDoneClicked();
    void onSettingChanged();

signals:
    void precisionChanged();
    void tagLifeDisabledChanged();

protected:
    // Asks before unapplied edits are discarded.
    void closeEvent(QCloseEvent* event) override;
    // Shows the stored values again unless the user has edits in the fields: when shown, and
    // when enabled again after a run (whose questions may have written its iterations while the
    // panel stood open).
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void loadSettings();
    // The fields in load order, the check box as 0 or 1.
    QVector<int> fieldValues() const;
    // Whether the user changed a field since it last showed the store (loaded or applied);
    // unlike hasUnappliedChanges, a setting written elsewhere meanwhile is no edit.
    bool hasUserEdits() const;
    bool precisionDiffers() const;
    bool disabledDiffers() const;

    // fieldValues() when the fields last showed the store.
    QVector<int> shown_;
};
