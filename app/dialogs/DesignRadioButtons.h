#pragma once

class QRadioButton;

// The three radio buttons of the study designs shared by the start-up and study-design dialogs.
struct DesignRadioButtons {
    QRadioButton* single;
    QRadioButton* paired;
    QRadioButton* triple;

    // 0 single release, 1 paired release, 2 the triple design (when neither other is checked).
    int checkedDesign() const;
    // Checks the design's button; any value other than 0 and 1 checks the triple design.
    void check(int design) const;
};
