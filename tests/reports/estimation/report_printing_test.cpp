// Printing a report lays it out on the printer's pages: the CJS report of a seven-site study has
// a capture table wider than an A4 page, and every column of it is printed on the paper.
#include "../support/ReportTest.h"

#include "framework/report/PagedDocument.h"
#include "framework/report/QtRTextWidget.h"
#include "reports/estimation/EstimationReportKinds.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>

#include <memory>

namespace {

class ReportPrintingTest : public ReportTest {
protected:
    // The CJS report of the seven-site single-release fixture, run; its text widget shows it as
    // the report's window does.
    void runCjsReport()
    {
        const int dataset =
            loadStudy(QStringLiteral("seven_sites_per_detection.csv"), sorel::SingleReleaseStudy);
        SorelSettings::instance()->setValue(sorel::CurrentDatsetKey, dataset);
        manager_->setDataset(dataset);
        runStages(sorel::DataMgr::DatasetDependencies);
        report.setDataMgr(manager_.get());
        report.run();
        report.updateText();
    }
    QTextDocument* shown() { return report.textWidget()->textEdit()->document(); }

    CjsReport report{nullptr};
};

// The first table after the text block that reads heading; null when none.
QTextFrame* tableAfter(QTextDocument* document, const QString& heading)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.text() != heading)
            continue;
        for (QTextFrame* frame : document->rootFrame()->childFrames())
            if (frame->firstPosition() > block.position())
                return frame;
    }
    return nullptr;
}

TEST_F(ReportPrintingTest, EveryColumnOfTheCaptureTableIsOnThePage)
{
    runCjsReport();
    QTextDocument* document = shown();
    QPrinter printer; // the default, screen-resolution printer the window prints with
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);

    // Laid out as Qt prints a document, the capture table runs off the page.
    QTextDocument natural;
    natural.setHtml(document->toHtml());
    natural.setDefaultTextOption(document->defaultTextOption());
    natural.documentLayout()->setPaintDevice(&printer);
    natural.setPageSize(QSizeF(printer.width(), printer.height()));
    QTextFrame* capture = tableAfter(&natural, QStringLiteral("Capture Estimates:"));
    ASSERT_NE(nullptr, capture);
    ASSERT_GT(natural.documentLayout()->frameBoundingRect(capture).right(), printer.width());

    const zor::PagedDocument pages(*document, &printer);
    EXPECT_LT(pages.scale(), 1.0);
    EXPECT_GT(pages.scale(), 0.3);
    QTextFrame* printed = tableAfter(const_cast<QTextDocument*>(&pages.document()),
                                     QStringLiteral("Capture Estimates:"));
    auto* table = qobject_cast<QTextTable*>(printed);
    ASSERT_NE(nullptr, table);
    QAbstractTextDocumentLayout* layout = pages.document().documentLayout();
    // Every cell, the last column's too, lies on the paper between the page's edges.
    for (int row = 0; row < table->rows(); ++row)
        for (int column = 0; column < table->columns(); ++column) {
            const QRectF cell =
                layout->blockBoundingRect(table->cellAt(row, column).firstCursorPosition().block());
            EXPECT_GE(cell.left() * pages.scale(), 0.0) << row << ", " << column;
            EXPECT_LE(cell.right() * pages.scale(), printer.width() + 0.5) << row << ", " << column;
        }
    EXPECT_LE(layout->frameBoundingRect(table).right() * pages.scale(), printer.width() + 0.5);
    // The rest of the text is on the paper too, wrapped at the page width where it is long.
    for (QTextBlock block = pages.document().begin(); block.isValid(); block = block.next()) {
        if (!block.text().isEmpty()) {
            EXPECT_LE(layout->blockBoundingRect(block).right() * pages.scale(),
                      printer.width() + 0.5)
                << block.text().toStdString();
        }
    }

    ASSERT_GE(pages.pageCount(), 1);
    for (int page = 1; page <= pages.pageCount(); ++page) {
        QPicture picture;
        {
            QPainter painter(&picture);
            pages.paintPage(&painter, page);
        }
        EXPECT_FALSE(picture.isNull()) << page;
    }
    // The report on screen keeps its layout.
    EXPECT_NE(document->documentLayout()->paintDevice(), &printer);
}

} // namespace
