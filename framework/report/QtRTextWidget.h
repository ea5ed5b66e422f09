#pragma once

#include <QWidget>

class QGridLayout;
class QLayout;
class QTextDocument;
class QTextEdit;

namespace zor {

// Read-only viewer of a report's text, shown in a sub-window.
class QtRTextWidget : public QWidget {
    Q_OBJECT

public:
    QtRTextWidget();

    QTextEdit* textEdit() const { return m_textEdit; }

public slots:
    virtual void setDocument(QTextDocument* document);
    // Shows html from its start, as QTextEdit::setHtml does. The text it shows already is not
    // parsed and laid out again (a report's text of many tables takes long): the view only goes
    // back to its start.
    virtual void updateHtml(const QString& html);
    // Deletes the current layout and installs the given one.
    void replaceLayout(QLayout* layout);

private:
    QTextEdit* m_textEdit;
    // The text last set and the document it was set on (another document shows another text).
    QString m_shownHtml;
    const QTextDocument* m_shownDocument = nullptr;
};

} // namespace zor
