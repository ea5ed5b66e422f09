/*
 * Gives the window's slots empty bodies, so a report can update a plain window with no effect.
 */
#include "framework/report/QtRTextWindow.h"

namespace zor {

QtRTextWindow::QtRTextWindow(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
}

void QtRTextWindow::setDocument(QTextDocument*)
{
}

void QtRTextWindow::updateHtml(const QString&)
{
}

void QtRTextWindow::updateCsvText(const QString&)
{
}

} // namespace zor
