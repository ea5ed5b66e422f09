/*
 * Puts messages and questions to the user through one replaceable object: callers go through
 * prompter(), and setPrompter() can put another Prompter in place of the real dialogs. The short
 * calls of Prompter only choose icon, buttons and text format and end in message(). DialogPrompter
 * answers with Qt's dialogs, building its message boxes in messageBox() and passing the other
 * requests to Qt's own functions. Its showing calls block in a nested event loop until the user
 * has answered, so other events are handled meanwhile.
 */
#include "framework/mainwindow/Prompter.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>

namespace zor {

Prompter::~Prompter() = default;

// Like the other short calls, asks for plain text, so a file name holding '<' or '&' shows as
// typed and is not read as markup.
QMessageBox::StandardButton Prompter::information(QWidget* parent, const QString& title,
                                                  const QString& text)
{
    return message(parent, QMessageBox::Information, title, text, QMessageBox::Ok,
                   QMessageBox::Ok, Qt::PlainText);
}

QMessageBox::StandardButton Prompter::warning(QWidget* parent, const QString& title,
                                              const QString& text)
{
    return message(parent, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok,
                   Qt::PlainText);
}

QMessageBox::StandardButton Prompter::critical(QWidget* parent, const QString& title,
                                               const QString& text)
{
    return message(parent, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok,
                   Qt::PlainText);
}

QMessageBox::StandardButton Prompter::question(QWidget* parent, const QString& title,
                                               const QString& text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    return message(parent, QMessageBox::Question, title, text, buttons, defaultButton,
                   Qt::PlainText);
}

// Builds the box without showing it. The caller owns it through the pointer even though it has a
// Qt parent; deleting it also takes it off the parent's list of children.
std::unique_ptr<QMessageBox> DialogPrompter::messageBox(QWidget* parent, QMessageBox::Icon icon,
                                                        const QString& title, const QString& text,
                                                        const QString& details,
                                                        QMessageBox::StandardButtons buttons,
                                                        QMessageBox::StandardButton defaultButton,
                                                        Qt::TextFormat format)
{
    auto box = std::make_unique<QMessageBox>(icon, title, text, buttons, parent);
    box->setTextFormat(format);
    box->setDefaultButton(defaultButton);
    // Setting a detailed text adds a button that unfolds it, so a box without details is left
    // alone.
    if (!details.isEmpty())
        box->setDetailedText(details);
    return box;
}

QMessageBox::StandardButton DialogPrompter::message(QWidget* parent, QMessageBox::Icon icon,
                                                    const QString& title, const QString& text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton,
                                                    Qt::TextFormat format)
{
    // The temporary pointer lives to the end of the full expression, so the box outlasts exec()
    // and is deleted right after. exec() gives the pressed standard button as an int, hence the
    // cast.
    return static_cast<QMessageBox::StandardButton>(
        messageBox(parent, icon, title, text, QString(), buttons, defaultButton, format)->exec());
}

QMessageBox::StandardButton
DialogPrompter::detailedMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                const QString& text, const QString& details,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton)
{
    return static_cast<QMessageBox::StandardButton>(
        messageBox(parent, icon, title, text, details, buttons, defaultButton, Qt::PlainText)
            ->exec());
}

QString DialogPrompter::openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                     const QString& filter)
{
    // A cancelled file dialog gives a null string, so callers test for an empty result.
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString DialogPrompter::saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                     const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString DialogPrompter::existingDirectory(QWidget* parent, const QString& caption,
                                          const QString& dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

QString DialogPrompter::text(QWidget* parent, const QString& title, const QString& label,
                             const QString& initial, bool* ok)
{
    // An empty text may be a real answer; ok, when given, tells it from a cancelled dialog.
    return QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, ok);
}

QString DialogPrompter::item(QWidget* parent, const QString& title, const QString& label,
                             const QStringList& items, int current, bool* ok)
{
    // The false makes the list not editable, so the user can only pick one of items. current is an
    // index into that list, counted from 0.
    return QInputDialog::getItem(parent, title, label, items, current, false, ok);
}

int DialogPrompter::exec(QDialog* dialog)
{
    // Runs the caller's dialog and leaves it undeleted, so its fields can still be read
    // afterwards.
    return dialog->exec();
}

QAction* DialogPrompter::popupMenu(QMenu* menu, const QPoint& globalPos)
{
    // Null when the menu is closed without a choice.
    return menu->exec(globalPos);
}

namespace {
// Not owned: whoever installs a prompter keeps it alive until another, or null, is set.
Prompter* installed = nullptr;
}

Prompter& prompter()
{
    // Made on the first call and kept to the program's end, so the returned reference stays valid
    // when nothing is installed.
    static DialogPrompter dialogs;
    return installed ? *installed : dialogs;
}

// Null brings the dialogs back. The result is the one installed before, null for the dialogs, so
// passing it back in later restores the earlier state, also when replacements are nested.
Prompter* setPrompter(Prompter* prompter)
{
    Prompter* previous = installed;
    installed = prompter;
    return previous;
}

} // namespace zor
