#pragma once

#include <QString>

class QWidget;

namespace sorel {

// Tells the user that a file chosen in a Save As could not be written: a critical box through
// the prompter, titled with the program name, the text "Can't open ", the file name in double
// quotes and " for writing.", button Ok.
void showCannotWrite(QWidget* parent, const QString& file);

} // namespace sorel
