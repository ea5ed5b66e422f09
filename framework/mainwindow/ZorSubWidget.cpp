/*
 * Supplies the do-nothing defaults that a panel inherits until it overrides them, plus one shared
 * helper that turns a file kind into a caption, extension and filter for the prompter.
 */
#include "framework/mainwindow/ZorSubWidget.h"

#include "framework/mainwindow/Prompter.h"

namespace zor {

ZorSubWidget::ZorSubWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
}

QAbstractButton* ZorSubWidget::doneButton()
{
    return nullptr;
}

QWidget* ZorSubWidget::extraWidget()
{
    return nullptr;
}

void ZorSubWidget::loadDataset(int)
{
}

void ZorSubWidget::updateWidget()
{
}

void ZorSubWidget::print(QPrinter*)
{
}

QString ZorSubWidget::savePlot(const QString&, int, int)
{
    return QString();
}

QString ZorSubWidget::getSaveFileName(int kind, const QString& defaultName)
{
    QString caption;
    QString extension;
    QString filter;
    switch (kind) {
    case PlotImageFile:
        caption = tr("Save Plot");
        extension = QStringLiteral(".png");
        filter = QStringLiteral("Images (*.png)");
        break;
    case ReportFile:
        caption = tr("Save Report");
        extension = QStringLiteral(".rtf");
        filter = QStringLiteral("Rich Text Format (*.rtf)");
        break;
    default:
        // Returns before the prompter is reached, so an unknown kind asks the user nothing.
        return QString();
    }
    // The default name must come without its extension: for PlotImageFile, "fit" is proposed as
    // "fit.png".
    return prompter().saveFileName(this, caption, defaultName + extension, filter);
}

} // namespace zor
