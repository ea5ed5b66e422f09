#pragma once

#include "ui_SorelSettingsWidget.h"

#include <QWidget>

// The "Settings" panel: report decimals, the pixel size of exported plots, bootstrap
// iterations and the switch that turns tag-life corrections off. Edits stay in the fields
// until Apply, which writes all of them; the stored values are read afresh for every
// comparison. Apply writes the fields together and signals a change once they are in the
// study database; when the database refuses them it signals nothing and Apply is enabled
// again.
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

private:
    void loadSettings();
    bool precisionDiffers() const;
    bool disabledDiffers() const;
};
