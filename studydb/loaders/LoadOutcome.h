#pragma once

#include <QString>

// How a data-file load ended, read the same way for every loader once its run is over.
struct LoadOutcome {
    // Whether the load's transaction committed: only a committed load changed the study, and it
    // did whatever its error text or a cancel that came too late says.
    bool committed = false;
    // The kept error, which the window shows for a load that did not complete; empty when none
    // was kept (a reported error has been shown already).
    QString error;
    // The input line the kept error belongs to, counting from 1; 0 when it belongs to none.
    int line = 0;
};
