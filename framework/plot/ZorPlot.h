#pragma once

#include <QColor>
#include <QPen>
#include <QPointer>
#include <QPolygon>
#include <QString>
#include <QVector>
#include <qwt_plot.h>
#include <qwt_plot_picker.h>
#include <qwt_symbol.h>

class QPrinter;
class QwtPlotMarker;

namespace zor {

// Base of every plot of the program: white canvas, dotted grid, legend below,
// panning, zooming by wheel and a picker, plus cycles of pens and symbols
// that successive curves take in turn, printing and image export.
class ZorPlot : public QwtPlot {
    Q_OBJECT

public:
    enum GridMode { MajorAndMinorGrid = 0, MajorGrid = 1, NoGrid = 2 };

    ZorPlot();
    ~ZorPlot() override;

    using QwtPlot::setAxisTitle;
    using QwtPlot::setTitle;
    // Titles are plain text: a name from the data shows as typed, markup included.
    void setTitle(const QString& title);
    void setAxisTitle(int axis, const QString& title);

    void print(QPrinter* printer);
    // Renders at 100 dpi a page sized from the pixels asked for at 75 pixels per inch (whole
    // millimetres), so the image is about 4/3 of that size. The plot is drawn in its enabled
    // colours also while a disabled panel around it greys it out. An image is written whole or
    // not at all: it goes to a temporary file in the target's folder, renamed over the target
    // only when complete. False when the file could not be written; the system's text of why is
    // then kept for takeExportError.
    bool exportDocument(const QString& fileName, const QString& format, int width, int height);
    bool exportImage(const QString& fileName, int width, int height);
    // The system's text of why the first export that failed since the last call could not be
    // written (for example "Permission denied"); empty when none failed or the first gave no
    // text. Forgets that failure.
    QString takeExportError();
    // The format exportImage writes: "png", else the first one supported.
    static QString imageFormat();

    QPen& nextPen();
    // A new symbol owned by the caller (curves take ownership of theirs).
    QwtSymbol* nextSymbol();
    void resetColors();
    // Restarts the symbol cycle with the pens: after it the n-th curve gets the n-th pen and
    // the n-th symbol again, the pair it had at the first draw.
    void resetPens();

    int gridMode() const { return m_gridMode; }
    QString fontFamily() const { return m_fontFamily; }
    QwtPlotPicker* picker() const { return m_picker; }
    // Not attached by the base; subclasses attach it to highlight a sample.
    QwtPlotMarker* marker() const { return m_marker; }

    // The plot kind's short name, used in image file names.
    QString shortName;

public slots:
    void setGrid(int mode);
    void setGrid();
    virtual void moved(const QPoint& pos);
    virtual void selected(const QPolygon& points);
    // The sample nearest to a canvas position; see the .cpp for the rule.
    int getIndex(const QVector<double>& xs, const QVector<double>& ys, const QPoint& pos);

private:
    struct SymbolLook {
        QwtSymbol::Style style;
        QColor color;
    };
    class OwnedMarker;

    QColor nextColor();
    // Keeps the text of a failure unless an earlier one is kept; returns false.
    bool failExport(const QString& text);

    QPointer<QwtPlotPicker> m_picker;
    QwtPlotMarker* m_marker = nullptr;
    int m_gridMode = MajorAndMinorGrid;
    QString m_fontFamily = QStringLiteral("Tahoma");
    QVector<QColor> m_colors;
    int m_colorIndex = 0;
    QVector<QPen> m_pens;
    int m_penIndex = 0;
    QVector<SymbolLook> m_symbols;
    int m_symbolIndex = 0;
    // The first failure since takeExportError: whether there was one, and its text.
    bool m_exportFailed = false;
    QString m_exportError;
};

} // namespace zor
