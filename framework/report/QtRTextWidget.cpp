#include "framework/report/QtRTextWidget.h"

#include <QGridLayout>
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
    m_textEdit->setHtml(html);
}

void QtRTextWidget::replaceLayout(QLayout* layout)
{
    delete this->layout();
    setLayout(layout);
}

} // namespace zor
