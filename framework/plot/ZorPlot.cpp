#include "framework/plot/ZorPlot.h"

#include "framework/files/FileWriteError.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <cmath>
#include <limits>
#include <vector>
#include <qwt_legend.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_layout.h>
#include <qwt_plot_magnifier.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_panner.h>
#include <qwt_plot_picker.h>
#include <qwt_plot_renderer.h>
#include <qwt_text.h>

namespace zor {

namespace {

constexpr int symbolSize = 4;
// A later sample must lie closer than this many pixels to take the choice.
constexpr double pickRadius = 15.0;

QPen gridPen(const QColor& color)
{
    return QPen(QBrush(color), 0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);
}

// A distance in whole pixels; one too large for an int, or without a value (a sample at
// NaN), counts as the farthest.
int wholePixels(double distance)
{
    return distance < std::numeric_limits<int>::max() ? static_cast<int>(distance)
                                                      : std::numeric_limits<int>::max();
}

// While alive, a plot inside a disabled panel and every widget in it draw with their enabled
// colours: the renderer takes axis titles and legend texts from the widgets' current colour
// group, which is the greyed one while the panel is disabled.
class EnabledColours {
public:
    explicit EnabledColours(QWidget* plot)
    {
        if (plot->isEnabled())
            return;
        QList<QWidget*> widgets{plot};
        widgets += plot->findChildren<QWidget*>(); // parents before their children
        for (QWidget* widget : qAsConst(widgets))
            saved_.push_back(
                {widget, widget->palette(), widget->testAttribute(Qt::WA_SetPalette)});
        for (const Saved& saved : saved_) {
            QPalette palette = saved.widget->palette();
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                const auto colourRole = static_cast<QPalette::ColorRole>(role);
                palette.setBrush(QPalette::Disabled, colourRole,
                                 palette.brush(QPalette::Active, colourRole));
            }
            saved.widget->setPalette(palette);
        }
    }
    ~EnabledColours()
    {
        // A widget without a palette of its own takes its parent's again.
        for (const Saved& saved : saved_)
            saved.widget->setPalette(saved.ownPalette ? saved.palette : QPalette());
    }
    EnabledColours(const EnabledColours&) = delete;
    EnabledColours& operator=(const EnabledColours&) = delete;

private:
    struct Saved {
        QWidget* widget;
        QPalette palette;
        bool ownPalette;
    };
    std::vector<Saved> saved_;
};

} // namespace

// A subclass that attaches the marker may delete it with the plot's items;
// the marker then tells the plot so that it is not deleted twice.
class ZorPlot::OwnedMarker : public QwtPlotMarker {
public:
    explicit OwnedMarker(QwtPlotMarker** owner) : m_owner(owner) {}
    ~OwnedMarker() override { *m_owner = nullptr; }

private:
    QwtPlotMarker** m_owner;
};

ZorPlot::ZorPlot() : QwtPlot(nullptr)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAutoDelete(true);

    setCanvasBackground(QBrush(Qt::white));
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
        plotLayout()->setCanvasMargin(10, axis);

    new QwtPlotPanner(canvas());
    new QwtPlotMagnifier(canvas());

    m_picker = new QwtPlotPicker(QwtPlot::xBottom, QwtPlot::yLeft, QwtPicker::NoRubberBand,
                                 QwtPicker::AlwaysOff, canvas());
    connect(m_picker, &QwtPicker::moved, this, &ZorPlot::moved);
    connect(m_picker, &QwtPicker::selected, this, &ZorPlot::selected);

    m_marker = new OwnedMarker(&m_marker);
    m_marker->setSymbol(
        new QwtSymbol(QwtSymbol::Rect, QBrush(Qt::NoBrush), QPen(Qt::red), QSize(10, 10)));

    QFont axisFont(m_fontFamily, 8);
    axisFont.setItalic(false);
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
        setAxisFont(axis, axisFont);

    setGrid(-1);
    insertLegend(new QwtLegend(), QwtPlot::BottomLegend);

    m_colors = {Qt::blue, Qt::green, Qt::magenta, Qt::darkGreen, Qt::darkCyan};
    for (const QColor& color : qAsConst(m_colors))
        m_pens.append(QPen(color));
    for (QwtSymbol::Style style : {QwtSymbol::Diamond, QwtSymbol::Triangle, QwtSymbol::Cross,
                                   QwtSymbol::Rect, QwtSymbol::Ellipse, QwtSymbol::Star1})
        m_symbols.append({style, nextColor()});
    resetColors();
}

ZorPlot::~ZorPlot()
{
    delete m_marker;
    delete m_picker.data();
}

QColor ZorPlot::nextColor()
{
    if (m_colorIndex >= m_colors.size())
        m_colorIndex = 0;
    return m_colors.at(m_colorIndex++);
}

void ZorPlot::setGrid()
{
    setGrid(-1);
}

void ZorPlot::setGrid(int mode)
{
    if (mode != -1)
        m_gridMode = mode;
    const QwtPlotItemList grids = itemList(QwtPlotItem::Rtti_PlotGrid);
    for (QwtPlotItem* grid : grids) {
        grid->detach();
        delete grid;
    }
    if (m_gridMode != NoGrid) {
        auto* grid = new QwtPlotGrid();
        grid->setMajorPen(gridPen(Qt::black));
        grid->setMinorPen(gridPen(Qt::gray));
        grid->enableXMin(m_gridMode == MajorAndMinorGrid);
        grid->enableYMin(m_gridMode == MajorAndMinorGrid);
        grid->attach(this);
    }
    replot();
}

void ZorPlot::setTitle(const QString& title)
{
    QFont font(m_fontFamily, 12, QFont::Bold);
    font.setItalic(false);
    QwtText text(title, QwtText::PlainText);
    text.setFont(font);
    QwtPlot::setTitle(text);
}

void ZorPlot::setAxisTitle(int axis, const QString& title)
{
    QFont font(m_fontFamily, 8, QFont::Bold);
    font.setItalic(false);
    QwtText text(title, QwtText::PlainText);
    text.setFont(font);
    QwtPlot::setAxisTitle(axis, text);
}

void ZorPlot::print(QPrinter* printer)
{
    if (!printer)
        return;
    QwtPlotRenderer renderer;
    renderer.renderTo(this, *printer);
}

bool ZorPlot::exportDocument(const QString& fileName, const QString& format, int width, int height)
{
    constexpr int dotsPerInch = 100;
    const QSizeF sizeMM(std::trunc(width / 75.0 * 25.4), std::trunc(height / 75.0 * 25.4));
    const EnabledColours enabled(this);
    QwtPlotRenderer renderer;
    if (!QImageWriter::supportedImageFormats().contains(format.toLatin1())) {
        renderer.renderDocument(this, fileName, format, sizeMM, dotsPerInch);
        return QFileInfo::exists(fileName) || failExport(QString());
    }
    if (sizeMM.isEmpty())
        return failExport(QString());
    // The renderer's own image export, but into a file that replaces the target only whole.
    const QRect imageRect = QRectF(QPointF(0, 0), sizeMM / 25.4 * dotsPerInch).toRect();
    QImage image(imageRect.size(), QImage::Format_ARGB32);
    const int dotsPerMeter = qRound(dotsPerInch / 25.4 * 1000.0);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(QColor(Qt::white).rgb());
    QPainter painter(&image);
    renderer.render(this, &painter, imageRect);
    painter.end();

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return failExport(file.errorString());
    QImageWriter writer(&file, format.toLatin1());
    if (!writer.write(image)) {
        // A write the file refused (a full disk) is the file's to tell; the writer says only
        // that it failed.
        const bool refused = file.error() != QFileDevice::NoError;
        const QString why = refused ? fileWriteError(file) : writer.errorString();
        file.cancelWriting();
        return failExport(why);
    }
    if (!file.commit())
        return failExport(fileWriteError(file));
    return true;
}

bool ZorPlot::failExport(const QString& text)
{
    if (!m_exportFailed) {
        m_exportFailed = true;
        m_exportError = text;
    }
    return false;
}

QString ZorPlot::takeExportError()
{
    m_exportFailed = false;
    QString text;
    text.swap(m_exportError);
    return text;
}

QString ZorPlot::imageFormat()
{
    const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    if (formats.contains("png"))
        return QStringLiteral("png");
    return formats.isEmpty() ? QString() : QString::fromLatin1(formats.first());
}

bool ZorPlot::exportImage(const QString& fileName, int width, int height)
{
    return exportDocument(fileName, imageFormat(), width, height);
}

QPen& ZorPlot::nextPen()
{
    if (m_penIndex >= m_pens.size())
        m_penIndex = 0;
    return m_pens[m_penIndex++];
}

QwtSymbol* ZorPlot::nextSymbol()
{
    if (m_symbolIndex >= m_symbols.size())
        m_symbolIndex = 0;
    const SymbolLook& look = m_symbols.at(m_symbolIndex++);
    return new QwtSymbol(look.style, QBrush(look.color), QPen(look.color),
                         QSize(symbolSize, symbolSize));
}

void ZorPlot::resetColors()
{
    m_colorIndex = 0;
}

void ZorPlot::resetPens()
{
    m_penIndex = 0;
    m_symbolIndex = 0;
}

void ZorPlot::moved(const QPoint&)
{
}

void ZorPlot::selected(const QPolygon&)
{
}

// The first sample is always the starting choice, however far away; a later
// one replaces it only when it lies within the pick radius and strictly
// closer than the best distance so far, which is kept in whole pixels.
int ZorPlot::getIndex(const QVector<double>& xs, const QVector<double>& ys, const QPoint& pos)
{
    if (xs.isEmpty() || ys.isEmpty() || xs.size() != ys.size())
        return -1;
    int choice = 0;
    int bestDistance = 0;
    for (int i = 0; i < xs.size(); ++i) {
        const double dx = transform(QwtPlot::xBottom, xs[i]) - pos.x();
        const double dy = transform(QwtPlot::yLeft, ys[i]) - pos.y();
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (i == 0) {
            bestDistance = wholePixels(distance);
        } else if (distance < pickRadius && bestDistance > distance) {
            choice = i;
            bestDistance = wholePixels(distance);
        }
    }
    return choice;
}

} // namespace zor
