#include "framework/report/QtRTextWidget.h"

#include <QGridLayout>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>

namespace zor {

QtRTextWidget::QtRTextWidget() : QWidget(nullptr), m_textEdit(new QTextEdit(this))
{
    m_textEdit->setReadOnly(true);
    m_textEdit->setLineWrapMode(QTextEdit::NoWrap);
    auto* grid = new QGridLayout();
    grid->addWidget(m_textEdit, 1, 1);
    setLayout(grid);
    m_ownDocument = m_textEdit->document();
}

QtRTextWidget::~QtRTextWidget() = default;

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
        m_parsed.reset();
        m_parsedHtml.clear();
        return;
    }
    if (canShowParsed(html))
        showParsed();
    else
        m_textEdit->setHtml(html);
    m_parsed.reset();
    m_parsedHtml.clear();
    m_shownHtml = html;
    m_shownDocument = m_textEdit->document();
}

void QtRTextWidget::takeParsed(const QString& html, std::unique_ptr<QTextDocument> parsed)
{
    m_parsed = std::move(parsed);
    m_parsedHtml = m_parsed ? html : QString();
}

bool QtRTextWidget::canShowParsed(const QString& html) const
{
    const QTextDocument* own = m_textEdit->document();
    const QTextDocument* parsed = m_parsed.get();
    // setHtml keeps the document's own settings; a new document has Qt's defaults.
    return parsed && html == m_parsedHtml && own == m_ownDocument && parsed->thread() == thread() &&
           !parsed->parent() && parsed->defaultFont() == own->defaultFont() &&
           parsed->defaultStyleSheet() == own->defaultStyleSheet() &&
           parsed->documentMargin() == own->documentMargin() &&
           parsed->indentWidth() == own->indentWidth() &&
           parsed->useDesignMetrics() == own->useDesignMetrics() &&
           parsed->maximumBlockCount() == own->maximumBlockCount() &&
           parsed->baseUrl() == own->baseUrl();
}

void QtRTextWidget::showParsed()
{
    const QPointer<QTextDocument> old = m_textEdit->document();
    QTextDocument* parsed = m_parsed.release();
    parsed->setParent(m_textEdit);
    // As setHtml leaves the document: unmodified, with the edit's undo setting.
    parsed->setUndoRedoEnabled(old->isUndoRedoEnabled());
    parsed->setModified(false);
    // A document without a page size is not laid out. With one, the edit would lay the whole
    // text out three times on taking it (a table, however long, in one go each time): when it
    // makes the document's layout, when it turns wrapping off and when it sets its page size.
    parsed->setPageSize(QSizeF(0, 0));
    m_textEdit->setDocument(parsed);
    m_ownDocument = parsed;
    // The edit deletes only the document it made itself.
    if (old && old->parent() == m_textEdit)
        delete old;
}

void QtRTextWidget::replaceLayout(QLayout* layout)
{
    delete this->layout();
    setLayout(layout);
}

} // namespace zor
