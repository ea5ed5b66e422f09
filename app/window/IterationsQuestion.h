#pragma once

#include <QString>

class QWidget;

namespace sorel {

// Asks, through the prompter, for a number of bootstrap iterations between 100 and 1000000 in
// steps of 100, starting at initial; false when the dialog was not accepted.
bool askIterations(QWidget* parent, const QString& title, int initial, int* iterations);

} // namespace sorel
