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
    virtual void updateHtml(const QString& html);
    // Deletes the current layout and installs the given one.
    void replaceLayout(QLayout* layout);

private:
    QTextEdit* m_textEdit;
};

} // namespace zor
