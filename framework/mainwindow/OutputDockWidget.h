#pragma once

#include <QDockWidget>
#include <QTextCharFormat>
#include <QTextCursor>

class QTextEdit;

namespace zor {

// The program's log pane: every message is a paragraph of its own, appended
// at the end whatever the user clicks in the read-only view.
class OutputDockWidget : public QDockWidget {
    Q_OBJECT

public:
    // Any other value writes as Normal.
    enum OutputType : int { Normal = 0, Warning = 1, Error = 2, Heading = 3 };

    explicit OutputDockWidget(QWidget* parent = nullptr);

    void out(const QString& text, OutputType type);

    QTextEdit* textEdit() const { return m_textEdit; }

private:
    QTextEdit* m_textEdit;
    QTextCursor m_cursor;
    QTextCharFormat m_headingFormat;
    QTextCharFormat m_baseFormat;
    QTextCharFormat m_normalFormat;
    QTextCharFormat m_errorFormat;
    QTextCharFormat m_warningFormat;
};

} // namespace zor
