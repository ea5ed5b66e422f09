#include "framework/report/PagedDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

namespace zor {

namespace {

// The rightmost edge of the frames (tables among them) inside the frame, in layout units.
qreal rightmostFrameEdge(QAbstractTextDocumentLayout* layout, QTextFrame* frame)
{
    qreal right = 0.0;
    for (QTextFrame* child : frame->childFrames())
        right = std::max(
            {right, layout->frameBoundingRect(child).right(), rightmostFrameEdge(layout, child)});
    return right;
}

// Text wraps at the page width, but a table keeps its rows and columns as on screen: the lines
// in its cells do not break (the table is scaled down instead).
void keepTableLines(QTextFrame* frame)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            QTextCursor cells(table->document());
            cells.setPosition(table->firstPosition());
            cells.setPosition(table->lastPosition(), QTextCursor::KeepAnchor);
            QTextBlockFormat unbroken;
            unbroken.setNonBreakableLines(true);
            cells.mergeBlockFormat(unbroken);
        }
        keepTableLines(child);
    }
}

} // namespace

PagedDocument::PagedDocument(const QTextDocument& source, QPagedPaintDevice* device)
    : document_(source.clone()), device_(device), page_(device->width(), device->height()),
      margin_(2.0 / 2.54 * device->logicalDpiY())
{
    QTextOption wrapped = document_->defaultTextOption();
    wrapped.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document_->setDefaultTextOption(wrapped);
    keepTableLines(document_->rootFrame());
    document_->documentLayout()->setPaintDevice(device_);
    const qreal available = page_.width() - 2.0 * margin_;
    // Drawn smaller, the page holds a wider layout, in which text wraps anew: fit until it holds.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const qreal needed = layOut(scale_);
        if (needed <= available + 0.5 || needed <= 0.0)
            break;
        scale_ *= available / needed;
    }
}

PagedDocument::~PagedDocument() = default;

qreal PagedDocument::layOut(qreal scale)
{
    QTextFrameFormat root = document_->rootFrame()->frameFormat();
    root.setMargin(margin_ / scale);
    document_->rootFrame()->setFrameFormat(root);
    document_->setPageSize(page_ / scale);
    QAbstractTextDocumentLayout* layout = document_->documentLayout();
    const qreal right = std::max(rightmostFrameEdge(layout, document_->rootFrame()),
                                 layout->documentSize().width() - margin_ / scale);
    return (right - margin_ / scale) * scale;
}

int PagedDocument::pageCount() const
{
    return document_->pageCount();
}

void PagedDocument::paintPage(QPainter* painter, int page) const
{
    const QSizeF body = page_ / scale_;
    const QRectF view(0.0, (page - 1) * body.height(), body.width(), body.height());
    painter->save();
    painter->scale(scale_, scale_);
    painter->translate(0.0, -view.top());
    painter->setClipRect(view);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    // Black text on paper, whatever the system palette says.
    context.palette.setColor(QPalette::Text, Qt::black);
    document_->documentLayout()->draw(painter, context);
    painter->restore();

    painter->save();
    painter->setFont(document_->defaultFont());
    const QString number = QString::number(page);
    const QFontMetricsF metrics(painter->font(), device_);
    painter->drawText(
        QPointF(page_.width() - margin_ - metrics.horizontalAdvance(number),
                page_.height() - margin_ + metrics.ascent() + 5.0 * device_->logicalDpiY() / 72.0),
        number);
    painter->restore();
}

void printDocument(const QTextDocument& document, QPrinter* printer)
{
    if (!printer)
        return;
    // Qt's own document printing leaves a printer without margins a small one.
    if (printer->pageLayout().margins(QPageLayout::Millimeter).isNull())
        printer->setPageMargins(QMarginsF(2.0, 2.0, 2.0, 2.0), QPageLayout::Millimeter);
    QPainter painter(printer);
    if (!painter.isActive())
        return;
    const PagedDocument pages(document, printer);
    const int first = std::max(1, printer->fromPage());
    const int last =
        printer->toPage() > 0 ? std::min(printer->toPage(), pages.pageCount()) : pages.pageCount();
    const bool reversed = printer->pageOrder() == QPrinter::LastPageFirst;
    for (int i = 0; i <= last - first; ++i) {
        if (i > 0)
            printer->newPage();
        pages.paintPage(&painter, reversed ? last - i : first + i);
    }
}

} // namespace zor
