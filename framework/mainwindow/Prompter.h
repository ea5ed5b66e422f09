#pragma once

#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

namespace zor {

// Every dialog the program runs modally goes through the process-wide prompter, so that tests
// answer dialogs without a person and without waiting on a real event loop of a dialog. The
// default prompter shows the real dialogs; a test installs its own with setPrompter.
class Prompter {
public:
    virtual ~Prompter();

    // A message box or question; returns the button chosen (NoButton when dismissed).
    virtual QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon,
                                                const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton,
                                                Qt::TextFormat format) = 0;
    // A plain-text message box whose text sums up what its details, shown on request, hold
    // whole (a long list, so that the box fits the screen). Empty details give message()'s box.
    virtual QMessageBox::StandardButton
    detailedMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                    const QString& text, const QString& details,
                    QMessageBox::StandardButtons buttons,
                    QMessageBox::StandardButton defaultButton) = 0;

    // File and folder choices; empty when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString existingDirectory(QWidget* parent, const QString& caption,
                                      const QString& dir) = 0;

    // One line of text; *ok tells whether it was accepted.
    virtual QString text(QWidget* parent, const QString& title, const QString& label,
                         const QString& initial, bool* ok) = 0;
    // One item of a list; *ok tells whether it was accepted.
    virtual QString item(QWidget* parent, const QString& title, const QString& label,
                         const QStringList& items, int current, bool* ok) = 0;

    // Any other modal dialog (the program's own dialogs and wizards, print dialogs, the about
    // box): runs it and returns its result code (QDialog::Accepted or Rejected, or the
    // dialog's own done() value).
    virtual int exec(QDialog* dialog) = 0;

    // A popup menu at a global position; returns the entry chosen, null when dismissed.
    virtual QAction* popupMenu(QMenu* menu, const QPoint& globalPos) = 0;

    // Convenience forms of message().
    QMessageBox::StandardButton information(QWidget* parent, const QString& title,
                                            const QString& text);
    QMessageBox::StandardButton warning(QWidget* parent, const QString& title,
                                        const QString& text);
    QMessageBox::StandardButton critical(QWidget* parent, const QString& title,
                                         const QString& text);
    QMessageBox::StandardButton question(QWidget* parent, const QString& title,
                                         const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton);
};

// The prompter that shows real dialogs.
class DialogPrompter : public Prompter {
public:
    QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon,
                                        const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton,
                                        Qt::TextFormat format) override;
    QMessageBox::StandardButton detailedMessage(QWidget* parent, QMessageBox::Icon icon,
                                                const QString& title, const QString& text,
                                                const QString& details,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString existingDirectory(QWidget* parent, const QString& caption,
                              const QString& dir) override;
    QString text(QWidget* parent, const QString& title, const QString& label,
                 const QString& initial, bool* ok) override;
    QString item(QWidget* parent, const QString& title, const QString& label,
                 const QStringList& items, int current, bool* ok) override;
    int exec(QDialog* dialog) override;
    QAction* popupMenu(QMenu* menu, const QPoint& globalPos) override;

    // The box that message() and detailedMessage() run, built but not shown.
    static std::unique_ptr<QMessageBox>
    messageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
               const QString& details, QMessageBox::StandardButtons buttons,
               QMessageBox::StandardButton defaultButton, Qt::TextFormat format);
};

// The prompter in use: a DialogPrompter unless one was set.
Prompter& prompter();
// Installs a prompter (not owned; null restores the DialogPrompter) and returns the previous one
// that was set, or null.
Prompter* setPrompter(Prompter* prompter);

} // namespace zor
