// The report base: a run on a real worker thread, the kept HTML text and the
// text widget that shows it, failure during writing, table formatting and
// who deletes the text widget.
#include "framework/jobs/ThreadRunner.h"
#include "framework/report/QtRTextWidget.h"
#include "framework/report/QtRTextWindow.h"
#include "framework/report/QtReport.h"

#include <QAbstractTextDocumentLayout>
#include <QGridLayout>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTextTable>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

using zor::QtReport;

namespace {

// A report whose content is supplied by each test as a function, so one class serves for good,
// failing and endless runs. Without a runner, run() is called directly and works on the calling
// thread.
class SampleReport : public QtReport {
public:
    explicit SampleReport(zor::ThreadRunner* runner = nullptr) : QtReport(7, runner) {}

    // May be left empty; the run then produces a document without text. It is called on whichever
    // thread executes the run, so it must not touch widgets.
    std::function<void(SampleReport&, QTextCursor&)> write;
    // Stays null until a run reaches writeDocument, so a test can tell a run that never wrote from
    // one on the wrong thread.
    QThread* writingThread = nullptr;

    using QtReport::makeHtml;
    using QtReport::newDocument;

protected:
    // Called from within run(), when the new document already exists. A fresh cursor stands at the
    // start of the document, so it is moved to the end before the test's function appends its
    // text.
    void writeDocument() override
    {
        writingThread = QThread::currentThread();
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::End);
        if (write)
            write(*this, cursor);
    }
};

// The usual small report: a title, then a 2 x 2 table with headers in the first row and column.
// Cell (0, 0) stays empty. formatTable comes last, when the cells have their text.
void writeTitleAndTable(SampleReport& report, QTextCursor& cursor)
{
    cursor.insertText(QStringLiteral("Survival estimates"), report.titleFormat);
    cursor.insertBlock(report.paragraphFormat);
    QTextTable* table = cursor.insertTable(2, 2, report.tableFormat);
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("S1"), report.boldFormat);
    table->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("R1"), report.textFormat);
    table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("0.912"),
                                                         report.textFormat);
    report.formatTable(table);
}

// Not a plain read: textWidget() creates the widget on first use and pushes the current HTML to
// it, so the text returned is that of the last successful run.
QString shownText(SampleReport& report)
{
    return report.textWidget()->textEdit()->toPlainText();
}

// Runs a report with one piece of text and returns its HTML. Capturing by reference is fine
// because run() calls the function before it returns, while text and format still exist.
QString htmlOf(const QString& text, const QTextCharFormat& format)
{
    SampleReport report;
    report.write = [&](SampleReport&, QTextCursor& cursor) { cursor.insertText(text, format); };
    report.run();
    return report.html();
}

} // namespace

TEST(QtReport, BeforeAnyRunNothingIsShown)
{
    SampleReport report;
    EXPECT_EQ(report.reportType, 7);
    EXPECT_TRUE(report.shortName.isEmpty());
    // A new report starts dirty, as nothing has yet been pushed to a viewer; updateText() is what
    // clears the flag.
    EXPECT_TRUE(report.dirty);
    EXPECT_TRUE(report.getDirty());
    EXPECT_TRUE(report.html().isEmpty());
    EXPECT_TRUE(report.csvText().isEmpty());
    EXPECT_EQ(report.document(), nullptr);
    EXPECT_TRUE(shownText(report).isEmpty());
}

TEST(QtReport, RunsOnAWorkerThreadAndShowsItsHtmlAfterwards)
{
    zor::ThreadRunner runner;
    SampleReport report(&runner);
    report.write = writeTitleAndTable;
    // Both spies must be connected before start(), or a signal sent early by the worker would be
    // missed.
    QSignalSpy busy(&runner, &zor::ThreadRunner::busy);
    QSignalSpy complete(&runner, &zor::ThreadRunner::runComplete);
    runner.setRunnable(&report);
    runner.start();
    // The spies record on the worker thread, so their counts are final once it ended.
    ASSERT_TRUE(runner.wait(10000));

    EXPECT_EQ(complete.count(), 1);
    EXPECT_EQ(busy.count(), 1);
    EXPECT_NE(report.writingThread, nullptr);
    // The test itself runs on the GUI thread, so a different thread here proves that the writing
    // was done by the runner.
    EXPECT_NE(report.writingThread, QThread::currentThread());
    EXPECT_EQ(report.document(), nullptr); // deleted once its HTML is taken
    EXPECT_TRUE(report.html().contains(QStringLiteral("Survival estimates")));
    EXPECT_TRUE(report.html().contains(QStringLiteral("0.912")));

    // The run leaves its HTML in the report; pushing it to the viewers and clearing dirty is a
    // separate step, made here on the GUI thread once the worker has ended.
    report.updateText();
    EXPECT_FALSE(report.dirty);
    const QString shown = shownText(report);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Survival estimates"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("0.912")));
    EXPECT_TRUE(report.textWidget()->textEdit()->isReadOnly());
}

// What the widget shows after html was pushed to it: as a widget that parsed html itself.
void expectShownAsSetHtml(zor::QtRTextWidget& widget, const QString& html)
{
    // The reference gets the same size and is shown too, because line breaks and the document size
    // depend on the width of the viewport.
    zor::QtRTextWidget reference;
    reference.resize(widget.size());
    reference.show();
    reference.updateHtml(html);
    QTextDocument* shown = widget.textEdit()->document();
    QTextDocument* parsed = reference.textEdit()->document();
    EXPECT_EQ(shown->toHtml(), parsed->toHtml());
    EXPECT_EQ(shown->defaultFont(), parsed->defaultFont());
    EXPECT_EQ(shown->isModified(), parsed->isModified());
    EXPECT_EQ(shown->isUndoRedoEnabled(), parsed->isUndoRedoEnabled());
    EXPECT_EQ(shown->defaultTextOption().wrapMode(), parsed->defaultTextOption().wrapMode());
    // A document made on the worker belongs to that thread until it is moved. Left there, its
    // layout timers and signals would not be served by the GUI thread.
    EXPECT_EQ(shown->thread(), QThread::currentThread());
    EXPECT_EQ(shown->documentLayout()->documentSize(), parsed->documentLayout()->documentSize());
    // The cursor at the start is what setHtml leaves, so a document handed over ready-made must
    // not leave it elsewhere.
    EXPECT_EQ(widget.textEdit()->textCursor().position(), 0);
}

// Writes a table of 300 rows in which the first column holds the label and the row number. The
// last row, for example "first 299", is what callers look for to know that the table arrived
// complete.
void writeRows(SampleReport& report, QTextCursor& cursor, const QString& label)
{
    QTextTable* table = cursor.insertTable(300, 3, report.tableFormat);
    for (int row = 0; row < table->rows(); ++row)
        table->cellAt(row, 0).firstCursorPosition().insertText(label + QString::number(row),
                                                               report.textFormat);
    report.formatTable(table);
}

TEST(QtReport, ARunOnTheWorkerParsesTheTextForItsWidget)
{
    // Where each run happens, and whether the GUI thread then parses the text itself.
    struct Case {
        const char* name;
        bool widgetBeforeRun;
        bool onWorker;
        bool parsedOnGuiThread;
    };
    // The text is parsed off the GUI thread only when both conditions hold: a widget exists to
    // receive it and the run is on the worker. In the other two cases the push parses the HTML
    // itself.
    const Case cases[] = {{"widget open, run on the worker", true, true, false},
                          {"widget open, run on the GUI thread", true, false, true},
                          {"no widget during the run", false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zor::ThreadRunner runner;
        SampleReport report(&runner);
        // Two rounds on the same report: the first fills the widget, the second replaces a text
        // already shown. Both must take the same route.
        for (const QString& label : {QStringLiteral("first "), QStringLiteral("second ")}) {
            report.write = [label](SampleReport& r, QTextCursor& cursor) {
                writeRows(r, cursor, label);
            };
            // Asking for the widget creates it, so in the third case it must not be requested
            // until the run is over.
            zor::QtRTextWidget* widget = c.widgetBeforeRun ? report.textWidget() : nullptr;
            if (widget) {
                widget->resize(400, 300);
                widget->show();
            }
            if (c.onWorker) {
                runner.setRunnable(&report);
                runner.start();
                ASSERT_TRUE(runner.wait(10000));
            } else {
                report.run();
            }
            // QPointer turns null when its object is deleted, which is how the check below learns
            // whether the old document was replaced or reused.
            const QPointer<QTextDocument> before =
                widget ? widget->textEdit()->document() : nullptr;
            // The spy watches the document shown before the push. Parsing on the GUI thread
            // rewrites that document and sends contentsChange; taking a document parsed on the
            // worker leaves it silent.
            QSignalSpy parsedHere(widget ? widget->textEdit()->document() : nullptr,
                                  &QTextDocument::contentsChange);
            report.updateText();
            // For the case without a widget this is where it is created, after the run, with the
            // HTML kept by the report.
            widget = report.textWidget();
            widget->resize(400, 300);
            widget->show();
            EXPECT_TRUE(widget->textEdit()->toPlainText().contains(label + QStringLiteral("299")));
            expectShownAsSetHtml(*widget, report.html());
            // Without a widget before the run there was no earlier document, so neither the spy
            // nor the pointer has anything to say.
            if (c.widgetBeforeRun) {
                EXPECT_EQ(parsedHere.count() > 0, c.parsedOnGuiThread) << label.toStdString();
                // The document shown before is deleted when the widget takes another.
                EXPECT_EQ(before.isNull(), !c.parsedOnGuiThread);
            }
        }
    }
}

TEST(QtReport, CancelAndWaitEndsARunStillGoingBeforeTheReportIsDeleted)
{
    zor::ThreadRunner runner;
    // These flags are written on the worker and read here while it may still be running, hence
    // atomic.
    std::atomic<bool> started{false};
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> finished{false};
    auto* report = new SampleReport(&runner);
    // Left alone the run writes for 20 s; only a cancel ends it early.
    report->write = [&](SampleReport& r, QTextCursor& cursor) {
        started = true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Cancelling is cooperative: nothing stops the thread from outside, the writing code has
        // to ask isCanceled() regularly. Here it asks about once per millisecond.
        while (!r.isCanceled() && std::chrono::steady_clock::now() < end) {
            cursor.insertText(QStringLiteral("line"));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Records why the loop ended. A loop that ran into its time limit would also set finished,
        // but with sawCancel false.
        sawCancel = r.isCanceled();
        finished = true;
    };
    runner.setRunnable(report);
    runner.start();
    // Waits up to about 10 s for the writing to begin. A cancel sent earlier would not test a run
    // in progress.
    for (int i = 0; i < 10000 && !started; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(started);
    // Must not return before the run has ended. The worker uses the report and, through the
    // captured references, the locals of this test, so deleting the report any sooner would pull
    // them from under it.
    report->cancelAndWait();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(runner.isFinished());
    delete report;
}

TEST(QtReport, CancelAndWaitReturnsAtOnceWhenNothingRuns)
{
    zor::ThreadRunner runner;
    SampleReport report(&runner);
    report.cancelAndWait();
    EXPECT_FALSE(runner.isCanceled()); // nothing to cancel: the next run starts clean
    // A report without a runner has nothing to cancel or wait for, and the call must cope with
    // that.
    SampleReport alone;
    alone.cancelAndWait();
}

TEST(QtReport, RootFrameGetsTheReportMargins)
{
    SampleReport report;
    // An impossible margin as the start value: if the function were never called, the check would
    // fail instead of passing on a default.
    qreal margin = -1;
    report.write = [&](SampleReport& r, QTextCursor&) {
        // Read during the run, because a successful run deletes the document as soon as its HTML
        // is taken and document() is null afterwards.
        margin = r.document()->rootFrame()->frameFormat().leftMargin();
    };
    report.run();
    EXPECT_EQ(margin, 10);
}

TEST(QtReport, AFailedWriteKeepsTheLastTextAndReturnsNormally)
{
    SampleReport report;
    report.write = writeTitleAndTable;
    report.run();
    const QString first = report.html();
    ASSERT_FALSE(first.isEmpty());

    report.write = [](SampleReport&, QTextCursor& cursor) {
        // Some text is written before the throw, so a report that took over the HTML of the
        // unfinished document would be caught.
        cursor.insertText(QStringLiteral("half written"));
        throw std::runtime_error("no estimates");
    };
    // The exception must end inside run(). On a worker thread one that left the thread's function
    // would terminate the program.
    EXPECT_NO_THROW(report.run());
    EXPECT_EQ(report.html(), first);
    EXPECT_NE(report.document(), nullptr); // kept until the next run replaces it

    report.write = [](SampleReport&, QTextCursor& cursor) { cursor.insertText("again"); };
    report.run();
    // A good run after a failed one goes the normal way again: the leftover document is replaced,
    // its successor is turned into HTML and then deleted.
    EXPECT_EQ(report.document(), nullptr);
    EXPECT_TRUE(report.html().contains(QStringLiteral("again")));
}

TEST(QtReport, TextWidgetIsCreatedOnceAndShowsTheCurrentText)
{
    SampleReport report;
    report.write = [](SampleReport&, QTextCursor& cursor) { cursor.insertText("first"); };
    report.run();
    zor::QtRTextWidget* widget = report.textWidget();
    // The widget starts as a top-level widget without a parent, so the report owns it until it is
    // placed in another one.
    EXPECT_EQ(widget->parent(), nullptr);
    EXPECT_EQ(widget->textEdit()->toPlainText(), QStringLiteral("first"));
    EXPECT_EQ(widget->textEdit()->lineWrapMode(), QTextEdit::NoWrap);

    report.write = [](SampleReport&, QTextCursor& cursor) { cursor.insertText("second"); };
    report.run();
    EXPECT_EQ(widget->textEdit()->toPlainText(), QStringLiteral("first")); // not yet pushed
    // The request returns the same widget and, as a side effect, pushes the new text, which is why
    // the old text has to be checked before this call.
    EXPECT_EQ(report.textWidget(), widget);
    EXPECT_EQ(widget->textEdit()->toPlainText(), QStringLiteral("second"));
}

TEST(QtReport, UpdateTextWithoutViewersOnlyClearsDirty)
{
    SampleReport report;
    // Neither a widget nor a window was requested, so there is nobody to show the text to. The
    // call must not create one just for that.
    report.updateText();
    EXPECT_FALSE(report.getDirty());
    report.setDirty(true);
    EXPECT_TRUE(report.dirty);
}

TEST(QtReport, TextWindowIsCreatedOnDemandAndOwnedByTheReport)
{
    // Declared outside the block so that it outlives the report and can show whether the window
    // went with it.
    QPointer<zor::QtRTextWindow> window;
    {
        SampleReport report;
        window = report.textWindow();
        ASSERT_FALSE(window.isNull());
        // With no parent, Qt's object tree won't delete the window; the report's destructor has to
        // do it.
        EXPECT_EQ(window->parent(), nullptr);
        EXPECT_EQ(report.textWindow(), window.data());
    }
    EXPECT_TRUE(window.isNull());
}

TEST(QtReport, HtmlCarriesTheFormatsAndNoCharacterSet)
{
    // The style can be used on its own, without a report, since the formats are plain members.
    zor::ZorStyle style;
    const QString text = htmlOf(QStringLiteral("plain"), style.textFormat);
    EXPECT_TRUE(text.contains(QStringLiteral("font-size:8pt"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("color:#000000")));
    // The HTML is kept as a QString, which is already decoded, so a character set named in it
    // would say nothing true about the text. The search ignores case to catch any spelling.
    EXPECT_FALSE(text.contains(QStringLiteral("charset"), Qt::CaseInsensitive));

    const QString title = htmlOf(QStringLiteral("Title"), style.titleFormat);
    EXPECT_TRUE(title.contains(QStringLiteral("font-size:12pt"))) << title.toStdString();
    // toHtml writes the weight as a number, and 600 is the one it uses for bold here.
    EXPECT_TRUE(title.contains(QStringLiteral("font-weight:600")));
    EXPECT_TRUE(title.contains(QStringLiteral("text-decoration: underline")));

    const QString error = htmlOf(QStringLiteral("Failed"), style.errorFormat);
    EXPECT_TRUE(error.contains(QStringLiteral("color:#ff0000"))) << error.toStdString();
}

namespace {

// A report whose run leaves a 3 x 4 table to format, checked cell by cell.
struct TableFixture {
    // The table lives in a document of the fixture, not in one of the report, so the format
    // methods can be tested without a run. The report here supplies those methods and the formats.
    QTextDocument document;
    // Owned by the document above and valid as long as that exists; it must not be deleted
    // separately.
    QTextTable* table;
    SampleReport report;

    TableFixture()
    {
        QTextCursor cursor(&document);
        table = cursor.insertTable(3, 4);
    }
    bool bold(int row, int column) const
    {
        return table->cellAt(row, column).format().fontWeight() == QFont::Bold;
    }
    // Alignment flags can combine a horizontal and a vertical part, so the vertical bits are
    // masked out before the comparison.
    Qt::Alignment alignment(int row, int column) const
    {
        return table->cellAt(row, column).firstCursorPosition().blockFormat().alignment() &
               Qt::AlignHorizontal_Mask;
    }
    // Recognises a header cell by its shading, taken from the report's own header format, so a
    // changed header colour needs no change here.
    bool header(int row, int column) const
    {
        return table->cellAt(row, column).firstCursorPosition().blockFormat().background() ==
               report.centerHeaderBlockFormat.background();
    }
};

} // namespace

TEST(QtReport, RectangleFormatsApplyOnlyToRectanglesInsideTheTable)
{
    struct Case {
        int firstRow, firstColumn, rowCount, columnCount;
        bool applied;
    };
    // The rectangle must fit as a whole. {0, 2, 1, 3} would need columns 2 to 4 of a table that
    // ends at column 3, so it changes nothing, not even the two columns it does cover. A start
    // just past the edge is refused as well, even with a count of 0.
    const Case cases[] = {
        {0, 0, 3, 4, true},  {1, 1, 2, 2, true},   {2, 3, 1, 1, true},
        {1, 0, 3, 1, false}, // one row beyond the last: nothing, not even rows 1 and 2
        {0, 2, 1, 3, false}, {-1, 0, 1, 1, false}, {3, 0, 0, 1, false},
        {0, 4, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstRow << "," << c.firstColumn << " " << c.rowCount
                                        << "x" << c.columnCount);
        // A fresh table per case, so formats applied by one case can't be taken for the work of
        // the next.
        TableFixture f;
        f.report.setCellCharFormat(f.table, f.report.boldFormat, c.firstRow, c.firstColumn,
                                   c.rowCount, c.columnCount);
        f.report.setCellBlockFormat(f.table, f.report.rightCellBlockFormat, c.firstRow,
                                    c.firstColumn, c.rowCount, c.columnCount);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 4; ++column) {
                // The expected cells, computed independently of the report. For {1, 1, 2, 2} they
                // are rows 1 and 2 in columns 1 and 2; for a refused rectangle there are none.
                const bool inside = c.applied && row >= c.firstRow &&
                                    row < c.firstRow + c.rowCount && column >= c.firstColumn &&
                                    column < c.firstColumn + c.columnCount;
                EXPECT_EQ(f.bold(row, column), inside) << row << "," << column;
                EXPECT_EQ(f.alignment(row, column) == Qt::AlignRight, inside)
                    << row << "," << column;
            }
        }
    }
}

TEST(QtReport, WholeTableFormats)
{
    TableFixture f;
    // Characters and blocks are formatted by separate calls, each of which has to reach all 12
    // cells without disturbing what the other one set.
    f.report.setTableCharFormat(f.table, f.report.boldFormat);
    f.report.setTableBlockFormat(f.table, f.report.leftCellBlockFormat);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) {
            EXPECT_TRUE(f.bold(row, column));
            EXPECT_EQ(f.alignment(row, column), Qt::AlignLeft);
        }
}

TEST(QtReport, FormatTableCentresCellsAndShadesTheFirstRowAndColumn)
{
    TableFixture f;
    f.report.formatTable(f.table);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(f.alignment(row, column), Qt::AlignHCenter);
            // Shading follows the first row and first column together: 4 cells in row 0 and 2 more
            // in column 0, so 6 of the 12. The other 6 are centred but not shaded.
            EXPECT_EQ(f.header(row, column), row == 0 || column == 0) << row << "," << column;
        }

    QTextDocument single;
    QTextCursor cursor(&single);
    QTextTable* one = cursor.insertTable(1, 1);
    f.report.formatTable(one);
    // The only cell is both first row and first column. Comparing the whole format, not just the
    // shading, shows that the header format is what it ends with.
    EXPECT_EQ(one->cellAt(0, 0).firstCursorPosition().blockFormat(),
              f.report.centerHeaderBlockFormat);
}

TEST(QtReport, CastsToItsStylePart)
{
    SampleReport report;
    QObject* object = &report;
    EXPECT_EQ(qobject_cast<QtReport*>(object), &report);
    EXPECT_EQ(object->qt_metacast("zor::QtReport"), static_cast<void*>(&report));
    // The style part is another base class and may start at a different address than the object.
    // The cast to ZorStyle therefore comes before the one to void; comparing with the report's own
    // address could fail.
    EXPECT_EQ(object->qt_metacast("ZorStyle"),
              static_cast<void*>(static_cast<zor::ZorStyle*>(&report)));
}

TEST(QtReport, TextWidgetDeletedByItsSubWindowIsNotDeletedAgain)
{
    auto report = std::make_unique<SampleReport>();
    auto holder = std::make_unique<QWidget>();
    // Setting a parent hands the widget over to the holder, whose destructor deletes its children.
    // The report still has its pointer, which must become null at that moment.
    report->textWidget()->setParent(holder.get());
    holder.reset(); // deletes the widget, as a closing sub-window does
    report.reset(); // must not delete it again

    QPointer<zor::QtRTextWidget> widget;
    {
        SampleReport temporary;
        widget = temporary.textWidget();
    }
    EXPECT_TRUE(widget.isNull()); // the report deletes the widget it still owns
}

TEST(QtRTextWidget, HoldsTheEditInAGridAndCanSwapItsLayout)
{
    QTextDocument document; // outlives the widget that shows it
    zor::QtRTextWidget widget;
    auto* grid = qobject_cast<QGridLayout*>(widget.layout());
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->itemAtPosition(1, 1), nullptr);
    EXPECT_EQ(grid->itemAtPosition(1, 1)->widget(), widget.textEdit());
    // The edit sits at (1, 1) and leaves row 0 and column 0 free, so other code can add widgets
    // above or to the left of it.
    EXPECT_EQ(grid->itemAtPosition(0, 0), nullptr);

    QPointer<QLayout> old = widget.layout();
    auto* replacement = new QVBoxLayout();
    widget.replaceLayout(replacement);
    // A widget can have one layout at a time, and Qt ignores a second while the first exists, so
    // the old one must be deleted before the new one is set.
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(widget.layout(), replacement);
    // Deleting a layout doesn't delete the widgets it arranged. The edit stays a child of the
    // widget, though the new layout doesn't hold it yet.
    EXPECT_EQ(widget.textEdit()->parent(), &widget);

    document.setPlainText(QStringLiteral("shown"));
    widget.setDocument(&document);
    EXPECT_EQ(widget.textEdit()->document(), &document);
    // New HTML is parsed into whatever document is set, so it replaces the text "shown" in a
    // document that the widget does not own.
    widget.updateHtml(QStringLiteral("<p>html</p>"));
    EXPECT_EQ(widget.textEdit()->toPlainText(), QStringLiteral("html"));
}

TEST(QtRTextWidget, TheSameTextAgainIsNotParsedAgainButShownFromItsStart)
{
    QString html = QStringLiteral("<table>");
    // 200 rows with 300 letters each make the text larger than the 300 x 200 widget both ways, so
    // both scroll bars have somewhere to go.
    for (int row = 0; row < 200; ++row)
        html += QStringLiteral("<tr><td>row %1</td><td>%2</td></tr>")
                    .arg(row)
                    .arg(QString(300, QLatin1Char('x')));
    html += QStringLiteral("</table>");
    QTextDocument document; // outlives the widget that shows it
    zor::QtRTextWidget widget;
    widget.resize(300, 200);
    widget.show();
    widget.updateHtml(html);
    QTextEdit* edit = widget.textEdit();
    QSignalSpy changed(edit->document(), &QTextDocument::contentsChange);
    // Scrolled to the far corner and with text selected, the view is as far as possible from its
    // start, so each part of the reset can be seen.
    edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
    edit->horizontalScrollBar()->setValue(edit->horizontalScrollBar()->maximum());
    QTextCursor selection(edit->document());
    selection.setPosition(5);
    selection.setPosition(40, QTextCursor::KeepAnchor);
    edit->setTextCursor(selection);
    // Guards the test itself: if the text were not scrollable, the bar would be at 0 before the
    // push and the check after it would prove nothing.
    ASSERT_GT(edit->verticalScrollBar()->value(), 0);

    widget.updateHtml(html);
    // No contentsChange means the document was not rebuilt; the push merely reset the view.
    EXPECT_EQ(changed.count(), 0);
    // Where setHtml leaves the view.
    EXPECT_EQ(edit->verticalScrollBar()->value(), 0);
    EXPECT_EQ(edit->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(edit->textCursor().position(), 0);
    EXPECT_FALSE(edit->textCursor().hasSelection());

    widget.updateHtml(QStringLiteral("<p>other</p>"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("other"));
    // The comparison is with the last text pushed, not with any text seen before: after "other"
    // the first HTML counts as new and must be parsed again.
    widget.updateHtml(html);
    EXPECT_TRUE(edit->toPlainText().contains(QStringLiteral("row 199")));

    // A document set in between shows its own text until the html is pushed again.
    document.setPlainText(QStringLiteral("shown"));
    // Setting a document must make the widget forget the last HTML. Otherwise the push below, with
    // the same string as before, would be skipped and "shown" would stay.
    widget.setDocument(&document);
    widget.updateHtml(html);
    EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("row 199")));
}

namespace {

// A report's text of several long tables, which the edit lays out in more than one step.
QString longTablesHtml(const QString& label)
{
    SampleReport report;
    report.write = [&label](SampleReport& r, QTextCursor& cursor) {
        for (int table = 0; table < 8; ++table) {
            // insertTable leaves the cursor inside the new table's first cell. Without the move to
            // the end, the next heading and table would be nested in the previous one.
            cursor.movePosition(QTextCursor::End);
            cursor.insertBlock(r.paragraphFormat);
            cursor.insertText(label + QStringLiteral("table %1").arg(table), r.headingFormat);
            // Eight tables of 300 rows give 2400 rows, enough that the end of the document is not
            // yet laid out when its start appears.
            writeRows(r, cursor, label);
        }
    };
    report.run();
    return report.html();
}

// The document a report run on the worker hands the widget, made here.
std::unique_ptr<QTextDocument> parsedDocument(const QString& html)
{
    auto parsed = std::make_unique<QTextDocument>();
    parsed->setHtml(html);
    return parsed;
}

// Does on one thread what a run on the worker and the following push do together. takeParsed
// stores the document along with its HTML, and updateHtml with that same HTML shows it instead of
// parsing again.
void showTaken(zor::QtRTextWidget& widget, const QString& html)
{
    widget.takeParsed(html, parsedDocument(html));
    widget.updateHtml(html);
}

// A block has no lines until the layout has reached it, so the line count tells how far the layout
// has come.
bool isLaidOut(const QTextBlock& block)
{
    return block.layout() && block.layout()->lineCount() > 0;
}

// Lets the edit's layout take its steps between events until the document's end is laid out.
void waitUntilLaidOut(const QTextDocument& document)
{
    QSignalSpy stepped(document.documentLayout(),
                       &QAbstractTextDocumentLayout::documentSizeChanged);
    // Each step reports a new document size, and waiting for that signal also runs the event loop
    // the steps depend on. The limits of 100 steps and 10 s a step turn a stalled layout into a
    // failure instead of a hang.
    for (int step = 0; step < 100 && !isLaidOut(document.lastBlock()); ++step)
        ASSERT_TRUE(stepped.wait(10000));
    ASSERT_TRUE(isLaidOut(document.lastBlock()));
}

} // namespace

TEST(QtRTextWidget, ATakenDocumentIsLaidOutOnceWhenShown)
{
    const QString html = longTablesHtml(QStringLiteral("row "));
    // A report's window gets its first text before it is shown; a refresh replaces a long text.
    for (bool refresh : {false, true}) {
        SCOPED_TRACE(refresh ? "a refresh of an open window" : "a window not yet shown");
        zor::QtRTextWidget widget;
        widget.resize(400, 300);
        if (refresh) {
            widget.show();
            // The refresh must replace a long text, so that the old document is still in the
            // middle of its layout when the new one arrives.
            showTaken(widget, longTablesHtml(QStringLiteral("before ")));
        }
        std::unique_ptr<QTextDocument> parsed = parsedDocument(html);
        // The layout announces each pass over the document with update().
        int passes = 0;
        // Kept because ownership moves to the widget below, while the test still needs the address
        // to recognise the document.
        QTextDocument* document = parsed.get();
        // The layout to be watched may not exist yet or may be exchanged when the document is
        // handed over, so the counter is connected each time the document announces a new layout.
        QObject::connect(document, &QTextDocument::documentLayoutChanged, [document, &passes] {
            QObject::connect(document->documentLayout(), &QAbstractTextDocumentLayout::update,
                             [&passes] { ++passes; });
        });
        widget.takeParsed(html, std::move(parsed));
        widget.updateHtml(html);
        widget.show();
        // Shows that the edit took this very document and not a copy or a fresh parse.
        ASSERT_EQ(widget.textEdit()->document(), document);
        // Laying out a long text is costly. A second pass would mean that it was first laid out
        // with the wrong width or settings and then done over.
        EXPECT_EQ(passes, 1);
        expectShownAsSetHtml(widget, html);
    }
}

TEST(QtRTextWidget, ALongTextShowsItsStartAtOnceAndTheRestBetweenEvents)
{
    const QString html = longTablesHtml(QStringLiteral("row "));
    zor::QtRTextWidget widget;
    widget.resize(400, 300);
    widget.show();
    showTaken(widget, html);
    const QTextDocument& shown = *widget.textEdit()->document();
    EXPECT_TRUE(isLaidOut(shown.firstBlock()));
    // The first match for "row 299" is the last row of the first table, so that table is complete
    // at once. A position in the plain text can serve as a document position because both count
    // one character for each separator.
    EXPECT_TRUE(isLaidOut(shown.findBlock(shown.toPlainText().indexOf(QStringLiteral("row 299")))));
    // The end being still open proves that the push returned before the whole text was laid out,
    // which keeps the window responsive.
    EXPECT_FALSE(isLaidOut(shown.lastBlock()));

    waitUntilLaidOut(shown);
    // The wait looks at the last block alone; this walk makes sure that no block in between was
    // left out by the steps.
    for (QTextBlock block = shown.firstBlock(); block.isValid(); block = block.next())
        ASSERT_TRUE(isLaidOut(block)) << block.blockNumber();
    expectShownAsSetHtml(widget, html);
}

TEST(QtRTextWidget, ATextPushedWhileTheLastIsStillBeingLaidOutShowsOnlyTheNewText)
{
    const QString first = longTablesHtml(QStringLiteral("first "));
    const QString second = longTablesHtml(QStringLiteral("second "));
    for (bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "the new text parsed on the worker" : "the new text parsed here");
        zor::QtRTextWidget widget;
        widget.resize(400, 300);
        widget.show();
        showTaken(widget, first);
        const QPointer<QTextDocument> before = widget.textEdit()->document();
        // The second text must arrive while the first is unfinished. If the first were already
        // complete, the test would not reach the case it is named after.
        ASSERT_FALSE(isLaidOut(before->lastBlock()));

        if (taken)
            showTaken(widget, second);
        else
            widget.updateHtml(second);
        // The two routes treat the old document differently: a taken one replaces it and deletes
        // it, layout included, while HTML parsed here is put into the same document, whose pending
        // steps must then go on with the new text.
        EXPECT_EQ(before.isNull(), taken);
        const QTextDocument& shown = *widget.textEdit()->document();
        waitUntilLaidOut(shown);
        EXPECT_FALSE(shown.toPlainText().contains(QStringLiteral("first ")));
        // Headings count from 0, so table 7 is the last of the eight and shows that the new text
        // is there to its end.
        EXPECT_TRUE(shown.toPlainText().contains(QStringLiteral("second table 7")));
        expectShownAsSetHtml(widget, second);
    }
}

TEST(QtRTextWidget, AWidgetDeletedWhileItsTextIsBeingLaidOutTakesTheLayoutWithIt)
{
    const QString html = longTablesHtml(QStringLiteral("row "));
    auto* widget = new zor::QtRTextWidget();
    widget->resize(400, 300);
    widget->show();
    showTaken(*widget, html);
    const QPointer<QTextDocument> shown = widget->textEdit()->document();
    // The layout is watched on its own, since a layout that outlived its document could still have
    // steps waiting in the event loop.
    const QPointer<QAbstractTextDocumentLayout> layout = shown->documentLayout();
    // Makes sure that steps are still pending when the widget goes away.
    ASSERT_FALSE(isLaidOut(shown->lastBlock()));

    widget->close();
    delete widget;
    EXPECT_TRUE(shown.isNull());
    EXPECT_TRUE(layout.isNull());
    // The layout's next steps would have come due by now.
    QTimer later;
    later.setSingleShot(true);
    QSignalSpy due(&later, &QTimer::timeout);
    // Waiting for the timer runs the event loop for 50 ms. A step still scheduled for the deleted
    // layout would be delivered during that time and would crash here rather than in a later test.
    later.start(50);
    EXPECT_TRUE(due.wait(10000));
}
