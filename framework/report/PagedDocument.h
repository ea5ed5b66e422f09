#pragma once

#include <QSizeF>

#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QTextDocument;

namespace zor {

// A copy of a rich-text document laid out on the pages of a printer (or of its preview): at the
// printer's page width with margins of 2 cm, as Qt prints a document, its text wrapped there
// (also when the screen shows it unwrapped) and its tables kept as they are, the whole drawn
// smaller when a table would still be wider than the page, so that every column of every table
// is on the paper. The source document is not changed.
class PagedDocument {
public:
    PagedDocument(const QTextDocument& source, QPagedPaintDevice* device);
    ~PagedDocument();
    PagedDocument(const PagedDocument&) = delete;
    PagedDocument& operator=(const PagedDocument&) = delete;

    // The factor by which the document is drawn: 1 when everything fits the page width, less
    // when the widest table had to be scaled down to it.
    qreal scale() const { return scale_; }
    int pageCount() const;
    // The laid-out copy; at the scale, one of its layout units is one device pixel.
    const QTextDocument& document() const { return *document_; }
    // Draws page (from 1) and its number with a painter that is open on the device.
    void paintPage(QPainter* painter, int page) const;

private:
    // Lays the copy out for pages drawn at the scale; returns the width its content needs on
    // the paper, in device pixels, from the left margin.
    qreal layOut(qreal scale);

    std::unique_ptr<QTextDocument> document_;
    QPagedPaintDevice* device_;
    QSizeF page_;
    qreal margin_;
    qreal scale_ = 1.0;
};

// Prints the document on the printer: the pages of the printer's range (all when it has none),
// laid out as PagedDocument does. Used for printing and print preview of report windows.
void printDocument(const QTextDocument& document, QPrinter* printer);

} // namespace zor
