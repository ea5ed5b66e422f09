#include "framework/report/QtRTextWidget.h"

#include <QGridLayout>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

namespace zor {

QtRTextWidget::QtRTextWidget() : QWidget(nullptr), m_textEdit(new QTextEdit(this))
{
    m_textEdit->setReadOnly(true);
    m_textEdit->setLineWrapMode(QTextEdit::NoWrap);
    auto* grid = new QGridLayout();
    grid->addWidget(m_textEdit, 1, 1);
    setLayout(grid);
}

void QtRTextWidget::setDocument(QTextDocument* document)
{
    m_textEdit->setDocument(document);
}

void QtRTextWidget::updateHtml(const QString& html)
{
    if (m_shownDocument == m_textEdit->document() && html == m_shownHtml) {
        m_textEdit->setTextCursor(QTextCursor(m_textEdit->document()));
        m_textEdit->horizontalScrollBar()->setValue(0);
        m_textEdit->verticalScrollBar()->setValue(0);
        return;
    }
    m_textEdit->setHtml(html);
    m_shownHtml = html;
    m_shownDocument = m_textEdit->document();
}

void QtRTextWidget::replaceLayout(QLayout* layout)
{
    delete this->layout();
    setLayout(layout);
}

} // namespace zor
