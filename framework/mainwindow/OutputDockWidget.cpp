/*
 * Writes messages into a read-only text view through a cursor of its own. The constructor prepares
 * one character format per kind of message; out() picks one, appends the text and scrolls to it.
 */
#include "framework/mainwindow/OutputDockWidget.h"

#include <QFont>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>

namespace zor {

OutputDockWidget::OutputDockWidget(QWidget* parent)
    : QDockWidget(tr("Output"), parent), m_textEdit(new QTextEdit(this))
{
    m_textEdit->setReadOnly(true);
    // A copy of the view's cursor, so the user's clicks do not move the place of writing.
    m_cursor = m_textEdit->textCursor();
    QTextFrame* root = m_textEdit->document()->rootFrame();
    QTextFrameFormat frameFormat = root->frameFormat();
    frameFormat.setMargin(10);
    root->setFrameFormat(frameFormat);
    m_textEdit->ensureCursorVisible();
    setWidget(m_textEdit);

    m_baseFormat.setFontPointSize(10);
    // Copied after the size is set, so all three start at 10 points.
    m_normalFormat = m_baseFormat;
    m_errorFormat = m_baseFormat;
    m_warningFormat = m_baseFormat;
    m_errorFormat.setForeground(QBrush(Qt::red));
    m_warningFormat.setFontItalic(true);
    m_headingFormat.setFontPointSize(12);
    m_headingFormat.setFontWeight(QFont::Bold);
}

void OutputDockWidget::out(const QString& text, OutputType type)
{
    const QTextCharFormat* format = &m_normalFormat;
    switch (type) {
    case Warning:
        format = &m_warningFormat;
        break;
    case Error:
        format = &m_errorFormat;
        break;
    case Heading:
        format = &m_headingFormat;
        break;
    default:
        break;
    }
    // Passing the format each time keeps an error's red out of the next message.
    m_cursor.insertText(text, *format);
    m_cursor.insertBlock();
    m_cursor.movePosition(QTextCursor::End);
    // The view scrolls to its own cursor, so that must follow first.
    m_textEdit->setTextCursor(m_cursor);
    m_textEdit->ensureCursorVisible();
}

} // namespace zor
