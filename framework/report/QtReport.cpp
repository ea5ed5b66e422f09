/*
 * Writes a report into a QTextDocument, turns it into HTML and hands that text to a widget or
 * window. run() goes through newDocument, the subclass's writeDocument, makeHtml and
 * parseForTextWidget while it holds m_runMutex; updateText or textWidget then shows the result
 * through pushHtml. m_html and m_parsed pass from the run to the display, so the display calls
 * belong after the run has ended. The cell helpers put formats on rectangles of a table while
 * writeDocument builds it.
 */
#include "framework/report/QtReport.h"

#include "framework/jobs/ThreadRunner.h"
#include "framework/report/QtRTextWidget.h"
#include "framework/report/QtRTextWindow.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QThread>

namespace zor {

QtReport::QtReport(int reportType, ThreadRunner* runner)
    : ThreadRunnable(runner), ZorStyle(), reportType(reportType)
{
}

QtReport::~QtReport()
{
    // Last guard for an owner that skipped cancelAndWait().
    const std::lock_guard<std::mutex> runEnded(m_runMutex);
    // The QPointers are null when a widget or window was destroyed elsewhere first, which makes
    // these deletes do nothing.
    delete m_textWidget.data();
    delete m_textWindow.data();
    delete m_document;
}

void QtReport::cancelAndWait()
{
    ThreadRunner* worker = runner();
    // On the runner's own thread wait() would wait for itself, so that case is left out.
    if (worker && worker->isRunning() && QThread::currentThread() != worker) {
        worker->setCanceled(true);
        worker->wait();
    }
    const std::lock_guard<std::mutex> runEnded(m_runMutex);
}

void QtReport::run()
{
    // The mutex is not recursive: nothing called from here on may call run() or cancelAndWait() of
    // this report.
    const std::lock_guard<std::mutex> running(m_runMutex);
    busy();
    try {
        newDocument();
        QTextDocument* doc = document();
        // document() is virtual; a null from an override ends the run before makeHtml, so the
        // earlier HTML stays.
        if (!doc)
            return;
        doc->clear();
        QTextCursor cursor(doc);
        cursor.currentFrame()->setFrameFormat(rootFrameFormat);
        writeDocument();
        makeHtml();
        parseForTextWidget();
    } catch (...) {
        // A report never fails: the text of the last completed run stays.
    }
}

QtRTextWidget* QtReport::textWidget()
{
    if (!m_textWidget) {
        m_textWidget = createTextWidget();
        // The worker reads this atomic flag instead of the QPointer, which belongs to the GUI
        // side.
        m_hasTextWidget = true;
    }
    pushHtml();
    return m_textWidget;
}

QtRTextWindow* QtReport::textWindow()
{
    if (!m_textWindow)
        m_textWindow = createTextWindow();
    m_textWindow->updateHtml(m_html);
    m_textWindow->updateCsvText(m_csvText);
    return m_textWindow;
}

QTextDocument* QtReport::document()
{
    return m_document;
}

void QtReport::reset()
{
}

QtRTextWidget* QtReport::createTextWidget()
{
    return new QtRTextWidget();
}

QtRTextWindow* QtReport::createTextWindow()
{
    return new QtRTextWindow(nullptr, Qt::WindowFlags());
}

void QtReport::pushHtml()
{
    if (m_textWidget) {
        // takeParsed comes first because updateHtml uses the parsed document and then drops it.
        // With m_parsed null, the widget falls back on the HTML text alone.
        m_textWidget->takeParsed(m_html, std::move(m_parsed));
        m_textWidget->updateHtml(m_html);
    }
    m_parsed.reset();
}

void QtReport::updateText()
{
    pushHtml();
    if (m_textWindow)
        m_textWindow->updateHtml(m_html);
    dirty = false;
}

void QtReport::setDirty(bool dirty)
{
    this->dirty = dirty;
}

bool QtReport::getDirty() const
{
    return dirty;
}

void QtReport::newDocument()
{
    // Frees the document left by a run whose writeDocument threw before makeHtml could delete it.
    delete m_document;
    m_document = new QTextDocument();
}

void QtReport::makeHtml()
{
    if (!m_document)
        return;
    // No encoding name: the HTML declares no character set.
    m_html = m_document->toHtml(QByteArray());
    delete m_document;
    m_document = nullptr;
}

// The old parse goes even when no new one follows: it matches the previous m_html, and pushHtml
// would pass it on under the new text.
void QtReport::parseForTextWidget()
{
    // A document left by an earlier run belongs to the report's thread: deleted there.
    if (m_parsed)
        m_parsed.release()->deleteLater();
    if (!m_hasTextWidget || QThread::currentThread() == thread())
        return;
    auto parsed = std::make_unique<QTextDocument>();
    parsed->setHtml(m_html);
    // Only the thread an object lives in can push it to another, so the worker does it here, and
    // does not use the document afterwards.
    parsed->moveToThread(thread());
    m_parsed = std::move(parsed);
}

bool QtReport::rectangleInside(const QTextTable* table, int firstRow, int firstColumn, int rowCount,
                               int columnCount)
{
    const int rows = table->rows();
    const int columns = table->columns();
    // In a table of 5 rows, first row 4 with 1 row passes (4 + 1 <= 5), with 2 rows it fails, and
    // the callers then change no cell at all.
    return firstRow >= 0 && firstRow < rows && firstRow + rowCount <= rows && firstColumn >= 0 &&
           firstColumn < columns && firstColumn + columnCount <= columns;
}

void QtReport::setCellCharFormat(QTextTable* table, const QTextCharFormat& format, int firstRow,
                                 int firstColumn, int rowCount, int columnCount)
{
    if (!table || !rectangleInside(table, firstRow, firstColumn, rowCount, columnCount))
        return;
    for (int row = firstRow; row < firstRow + rowCount; ++row)
        for (int column = firstColumn; column < firstColumn + columnCount; ++column)
            table->cellAt(row, column).setFormat(format);
}

void QtReport::setCellBlockFormat(QTextTable* table, const QTextBlockFormat& format, int firstRow,
                                  int firstColumn, int rowCount, int columnCount)
{
    if (!table || !rectangleInside(table, firstRow, firstColumn, rowCount, columnCount))
        return;
    // The cursor has no selection, so just the first block of each cell gets the format; further
    // paragraphs in a cell keep theirs.
    for (int row = firstRow; row < firstRow + rowCount; ++row)
        for (int column = firstColumn; column < firstColumn + columnCount; ++column)
            table->cellAt(row, column).firstCursorPosition().setBlockFormat(format);
}

void QtReport::setTableCharFormat(QTextTable* table, const QTextCharFormat& format)
{
    if (table)
        setCellCharFormat(table, format, 0, 0, table->rows(), table->columns());
}

void QtReport::setTableBlockFormat(QTextTable* table, const QTextBlockFormat& format)
{
    if (table)
        setCellBlockFormat(table, format, 0, 0, table->rows(), table->columns());
}

void QtReport::formatTable(QTextTable* table)
{
    if (!table)
        return;
    // The order matters, as each call replaces the block format set before. In a table of 4 rows
    // and 3 columns, the 6 cells of row 0 and column 0 end with the header format, the other 6
    // with the plain centred one.
    setTableBlockFormat(table, centerCellBlockFormat);
    setCellBlockFormat(table, centerHeaderBlockFormat, 0, 0, 1, table->columns());
    setCellBlockFormat(table, centerHeaderBlockFormat, 0, 0, table->rows(), 1);
}

} // namespace zor
