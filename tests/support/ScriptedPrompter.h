#pragma once

// A prompter for tests: answers every dialog from queues the test fills beforehand and records
// what was asked, so GUI paths run offscreen without a person. An unexpected prompt (an empty
// queue) is recorded and answered as a cancel, so a test sees it in `asked` instead of hanging.

#include "framework/mainwindow/Prompter.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>

namespace sorel_test {

class ScriptedPrompter : public zor::Prompter {
public:
    struct Asked {
        QString kind;  // "message", "open", "save", "folder", "text", "item", "exec", "menu"
        QString title;
        // The message, label or caption; the dialog's class name for "exec"; the entries' texts,
        // one a line, for "menu".
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString details; // a message box's details
    };

    ScriptedPrompter() { previous_ = zor::setPrompter(this); }
    ~ScriptedPrompter() override { zor::setPrompter(previous_); }

    QQueue<QMessageBox::StandardButton> buttons;
    QQueue<QString> files;    // answers to open, save and folder choices
    QQueue<QString> texts;    // answers to text and item choices
    QQueue<std::function<int(QDialog*)>> dialogs;  // each gets the dialog and returns its result
    QQueue<QString> menuEntries;  // the text of the entry chosen in each popup menu
    QList<Asked> asked;

    QMessageBox::StandardButton message(QWidget*, QMessageBox::Icon icon, const QString& title,
                                        const QString& text, QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton,
                                        Qt::TextFormat) override
    {
        asked.append({QStringLiteral("message"), title, text, icon, QString()});
        return buttons.isEmpty() ? QMessageBox::Cancel : buttons.dequeue();
    }
    QMessageBox::StandardButton detailedMessage(QWidget*, QMessageBox::Icon icon,
                                                const QString& title, const QString& text,
                                                const QString& details,
                                                QMessageBox::StandardButtons,
                                                QMessageBox::StandardButton) override
    {
        asked.append({QStringLiteral("message"), title, text, icon, details});
        return buttons.isEmpty() ? QMessageBox::Cancel : buttons.dequeue();
    }
    QString openFileName(QWidget*, const QString& caption, const QString&,
                         const QString&) override
    {
        return file(QStringLiteral("open"), caption);
    }
    QString saveFileName(QWidget*, const QString& caption, const QString&,
                         const QString&) override
    {
        return file(QStringLiteral("save"), caption);
    }
    QString existingDirectory(QWidget*, const QString& caption, const QString&) override
    {
        return file(QStringLiteral("folder"), caption);
    }
    QString text(QWidget*, const QString& title, const QString& label, const QString&,
                 bool* ok) override
    {
        return answer(QStringLiteral("text"), title, label, ok);
    }
    QString item(QWidget*, const QString& title, const QString& label, const QStringList&, int,
                 bool* ok) override
    {
        return answer(QStringLiteral("item"), title, label, ok);
    }
    int exec(QDialog* dialog) override
    {
        asked.append({QStringLiteral("exec"), dialog->windowTitle(),
                      QString::fromLatin1(dialog->metaObject()->className()),
                      QMessageBox::NoIcon, QString()});
        if (dialogs.isEmpty())
            return QDialog::Rejected;
        return dialogs.dequeue()(dialog);
    }
    QAction* popupMenu(QMenu* menu, const QPoint&) override
    {
        QStringList entries;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                entries << action->text();
        asked.append({QStringLiteral("menu"), menu->title(), entries.join(QLatin1Char('\n')),
                      QMessageBox::NoIcon, QString()});
        if (menuEntries.isEmpty())
            return nullptr;
        const QString chosen = menuEntries.dequeue();
        for (QAction* action : menu->actions())
            if (action->text() == chosen)
                return action;
        return nullptr;
    }

    // The texts of the message boxes asked so far, in order.
    QStringList messages() const
    {
        QStringList out;
        for (const Asked& a : asked)
            if (a.kind == QLatin1String("message"))
                out << a.text;
        return out;
    }

private:
    QString file(const QString& kind, const QString& caption)
    {
        asked.append({kind, caption, caption, QMessageBox::NoIcon, QString()});
        return files.isEmpty() ? QString() : files.dequeue();
    }
    QString answer(const QString& kind, const QString& title, const QString& label, bool* ok)
    {
        asked.append({kind, title, label, QMessageBox::NoIcon, QString()});
        const bool have = !texts.isEmpty();
        if (ok)
            *ok = have;
        return have ? texts.dequeue() : QString();
    }

    zor::Prompter* previous_ = nullptr;
};

} // namespace sorel_test
