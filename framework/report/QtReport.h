#pragma once

#include "framework/jobs/ThreadRunnable.h"
#include "framework/report/ZorStyle.h"

#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class QTextDocument;
class QTextTable;

namespace zor {

class QtRTextWidget;
class QtRTextWindow;
class ThreadRunner;

// Base of every report: a job that writes a rich-text document on the
// runner's thread and keeps the result as HTML text. The HTML text crosses to
// the GUI thread, where the text widget shows it once the runner has finished
// (updateText); for a report with a text widget, a run on the runner's thread
// also parses the HTML into a document the widget takes, so that a long text
// is not parsed on the GUI thread.
class QtReport : public ThreadRunnable, public ZorStyle {
    Q_OBJECT

public:
    QtReport(int reportType, ThreadRunner* runner);
    // Owners call cancelAndWait() first: by the time this base destructor runs, a subclass's
    // members are gone, so a run still going must have ended before delete.
    ~QtReport() override;

    // Before deleting a report (GUI thread): cancels the runner's run when one is going and
    // waits for it to end, then for a run of this report called directly elsewhere. Returns at
    // once when nothing runs.
    void cancelAndWait();

    void run() override;

    // Created on first use; every call shows the current HTML text. The
    // report owns it, but a sub-window that deletes it first is safe.
    virtual QtRTextWidget* textWidget();
    virtual QtRTextWindow* textWindow();
    // The document being written; null outside run. Subclasses refresh their
    // settings here before writing.
    virtual QTextDocument* document();
    // Drops or rebuilds a subclass's inputs; the base holds none.
    virtual void reset();

    QString html() const { return m_html; }
    QString csvText() const { return m_csvText; }

    void setCellCharFormat(QTextTable* table, const QTextCharFormat& format, int firstRow,
                           int firstColumn, int rowCount, int columnCount);
    void setCellBlockFormat(QTextTable* table, const QTextBlockFormat& format, int firstRow,
                            int firstColumn, int rowCount, int columnCount);
    void setTableCharFormat(QTextTable* table, const QTextCharFormat& format);
    void setTableBlockFormat(QTextTable* table, const QTextBlockFormat& format);
    // Centred cells, with the header background on the first row and column.
    virtual void formatTable(QTextTable* table);

    // The report kind, kept for subclasses.
    int reportType;
    // The report kind's short name, used in file names; set by the creator.
    QString shortName;
    // True until the text widget has been brought up to date.
    bool dirty = true;

signals:
    void csvTextChanged();

public slots:
    virtual QtRTextWidget* createTextWidget();
    virtual QtRTextWindow* createTextWindow();
    // GUI thread, after the runner finished: shows the HTML text.
    virtual void updateText();
    void setDirty(bool dirty);
    bool getDirty() const;

protected:
    // Writes the report's content into document().
    virtual void writeDocument() = 0;

    void newDocument();
    void makeHtml();
    // Off the report's own thread, for a report with a text widget: the HTML text parsed
    // into a document moved to the report's thread, for the widget to take.
    void parseForTextWidget();

private:
    // Pushes the HTML text (with its parsed document, when there is one) to the text widget.
    void pushHtml();
    static bool rectangleInside(const QTextTable* table, int firstRow, int firstColumn,
                                int rowCount, int columnCount);

    QPointer<QtRTextWidget> m_textWidget;
    QPointer<QtRTextWindow> m_textWindow;
    QTextDocument* m_document = nullptr;
    QString m_html;
    // m_html parsed by the last run, until a text widget takes it.
    std::unique_ptr<QTextDocument> m_parsed;
    std::atomic<bool> m_hasTextWidget{false};
    QString m_csvText;
    // Held by a run, so that deleting the report waits for it.
    std::mutex m_runMutex;
};

} // namespace zor
