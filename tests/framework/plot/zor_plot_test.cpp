// The plot base: its look, the grid modes, the pen and symbol cycles, picking
// the nearest sample, and printing and image export to real files.
#include "framework/plot/ZorCurve.h"
#include "framework/plot/ZorPlot.h"

#include "tests/support/FullDisk.h"
#include "tests/support/ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qwt_legend.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_picker.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

#include <cmath>
#include <memory>


using zor::ZorPlot;

namespace {

// Collects the grids attached to the plot. The item list is filtered by run-time type first, which
// is what makes the static_cast valid.
QList<QwtPlotGrid*> gridsOf(const ZorPlot& plot)
{
    QList<QwtPlotGrid*> grids;
    for (QwtPlotItem* item : plot.itemList(QwtPlotItem::Rtti_PlotGrid))
        grids.append(static_cast<QwtPlotGrid*>(item));
    return grids;
}

// Returns the raw bytes of a file, or an empty array when it can't be opened. A missing file and
// an empty one look the same, so a caller that compares contents should first check that it got
// some.
QByteArray contents(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ZorPlot, ConstructionGivesTheProgramsLook)
{
    ZorPlot plot;
    EXPECT_EQ(plot.parent(), nullptr);
    EXPECT_EQ(plot.canvasBackground().color(), QColor(Qt::white));
    EXPECT_TRUE(plot.autoDelete());
    // The font has to be set on each axis separately, since Qwt keeps one scale widget per axis,
    // including those hidden by default.
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
        EXPECT_EQ(plot.axisFont(axis).family(), QStringLiteral("Tahoma"));
        EXPECT_EQ(plot.axisFont(axis).pointSize(), 8);
        EXPECT_FALSE(plot.axisFont(axis).italic());
    }
    EXPECT_NE(qobject_cast<QwtLegend*>(plot.legend()), nullptr);
    EXPECT_TRUE(plot.shortName.isEmpty());

    ASSERT_NE(plot.picker(), nullptr);
    EXPECT_EQ(plot.picker()->xAxis(), int(QwtPlot::xBottom));
    EXPECT_EQ(plot.picker()->yAxis(), int(QwtPlot::yLeft));
    EXPECT_EQ(plot.picker()->rubberBand(), QwtPicker::NoRubberBand);
    EXPECT_EQ(plot.picker()->trackerMode(), QwtPicker::AlwaysOff);

    ASSERT_NE(plot.marker(), nullptr);
    // The marker exists from construction but is not attached, so it is not drawn until someone
    // attaches it. Until then the plot's item list doesn't hold it, and the ZorPlot itself has to
    // delete it.
    EXPECT_EQ(plot.marker()->plot(), nullptr);
    const QwtSymbol* mark = plot.marker()->symbol();
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->style(), QwtSymbol::Rect);
    EXPECT_EQ(mark->size(), QSize(10, 10));
    EXPECT_EQ(mark->pen().color(), QColor(Qt::red));
    EXPECT_EQ(mark->brush().style(), Qt::NoBrush);
}

TEST(ZorPlot, TitlesUseTheFontFamilyInBold)
{
    ZorPlot plot;
    plot.setTitle(QStringLiteral("Tag life"));
    plot.setAxisTitle(QwtPlot::xBottom, QStringLiteral("Days"));
    EXPECT_EQ(plot.title().text(), QStringLiteral("Tag life"));
    EXPECT_EQ(plot.title().font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(plot.title().font().pointSize(), 12);
    EXPECT_TRUE(plot.title().font().bold());
    // Title and axis title share the bold face but not the size: 12 points for the title, 8 for
    // the axes, the same as the tick labels.
    const QwtText axisTitle = plot.axisTitle(QwtPlot::xBottom);
    EXPECT_EQ(axisTitle.text(), QStringLiteral("Days"));
    EXPECT_EQ(axisTitle.font().pointSize(), 8);
    EXPECT_TRUE(axisTitle.font().bold());
}

TEST(ZorPlot, GridModesAttachOneDottedGridOrNone)
{
    ZorPlot plot;
    struct Step {
        // Two values are markers for the loop and are not passed on: -1 calls setGrid() without an
        // argument, and -2 calls nothing, to look at the state the constructor left.
        int mode; // -1: setGrid() without argument
        int expectedMode;
        bool gridShown;
        bool minorLines;
    };
    // The steps run on one plot, so their order matters. After {2, 2} has removed the grid, the
    // call without an argument must stay at mode 2 with no grid; only then does mode 0 bring it
    // back. Mode 3 draws the same major lines as mode 1 but is still reported as 3.
    const Step steps[] = {
        {-2, 0, true, true}, // as constructed
        {2, 2, false, false}, {-1, 2, false, false}, {0, 0, true, true},
        {1, 1, true, false},  {3, 3, true, false},
    };
    for (const Step& step : steps) {
        if (step.mode == -1)
            plot.setGrid();
        else if (step.mode != -2)
            plot.setGrid(step.mode);
        SCOPED_TRACE(step.mode);
        EXPECT_EQ(plot.gridMode(), step.expectedMode);
        const QList<QwtPlotGrid*> grids = gridsOf(plot);
        // Exactly one grid is expected even after several changes of mode: a setGrid that attached
        // a new grid without dropping the old one would show up here as a count of 2.
        ASSERT_EQ(grids.size(), step.gridShown ? 1 : 0);
        if (!step.gridShown)
            continue;
        const QwtPlotGrid* grid = grids.first();
        EXPECT_EQ(grid->xMinEnabled(), step.minorLines);
        EXPECT_EQ(grid->yMinEnabled(), step.minorLines);
        EXPECT_EQ(grid->majorPen().color(), QColor(Qt::black));
        EXPECT_EQ(grid->minorPen().color(), QColor(Qt::gray));
        for (const QPen& pen : {grid->majorPen(), grid->minorPen()}) {
            EXPECT_EQ(pen.style(), Qt::DotLine);
            // In Qt a pen of width 0 is cosmetic: it stays one pixel wide whatever the scale, so
            // the grid doesn't thicken on a printer or in an exported image.
            EXPECT_EQ(pen.width(), 0);
            EXPECT_EQ(pen.capStyle(), Qt::SquareCap);
            EXPECT_EQ(pen.joinStyle(), Qt::BevelJoin);
        }
    }
}

TEST(ZorPlot, PensCycleThroughFiveColours)
{
    ZorPlot plot;
    // Seven entries for five colours: the sixth and seventh calls must give blue and green again,
    // which proves the cycle wraps to its start.
    const QColor expected[] = {Qt::blue,     Qt::green, Qt::magenta, Qt::darkGreen,
                               Qt::darkCyan, Qt::blue,  Qt::green};
    for (const QColor& color : expected) {
        const QPen pen = plot.nextPen();
        EXPECT_EQ(pen.color(), color);
        EXPECT_EQ(pen.style(), Qt::SolidLine);
    }
    // Two pens into the second round, the next would be magenta. Getting blue shows that the reset
    // goes back to the first pen.
    plot.resetPens();
    EXPECT_EQ(plot.nextPen().color(), QColor(Qt::blue));
}

TEST(ZorPlot, SymbolsCycleThroughSixShapesAsNewObjects)
{
    ZorPlot plot;
    const QwtSymbol::Style styles[] = {QwtSymbol::Diamond, QwtSymbol::Triangle, QwtSymbol::Cross,
                                       QwtSymbol::Rect,    QwtSymbol::Ellipse,  QwtSymbol::Star1,
                                       QwtSymbol::Diamond};
    // The colour follows the shape's place in its own cycle of six, not a separate count. Star1,
    // at place 5, wraps to the first of five colours, blue; the seventh symbol is place 0 again
    // and blue too, where an independent colour cycle would give green.
    const QColor colors[] = {Qt::blue,     Qt::green, Qt::magenta, Qt::darkGreen,
                             Qt::darkCyan, Qt::blue,  Qt::blue};
    std::unique_ptr<QwtSymbol> previous;
    for (int i = 0; i < 7; ++i) {
        // nextSymbol hands out a new object that the caller owns. Normally a curve takes it over;
        // here the unique_ptr deletes it.
        std::unique_ptr<QwtSymbol> symbol(plot.nextSymbol());
        ASSERT_NE(symbol, nullptr);
        EXPECT_NE(symbol.get(), previous.get());
        EXPECT_EQ(symbol->style(), styles[i]) << i;
        EXPECT_EQ(symbol->size(), QSize(4, 4));
        EXPECT_EQ(symbol->pen().color(), colors[i]) << i;
        EXPECT_EQ(symbol->brush().color(), colors[i]) << i;
        EXPECT_EQ(symbol->brush().style(), Qt::SolidPattern);
        // The previous symbol is kept alive until the next has been compared with it. If it were
        // deleted earlier, the allocator could reuse its address and two distinct objects would
        // look like one.
        previous = std::move(symbol);
    }
}

// Restarting the pens restarts the symbols with them, so a redraw pairs its curves' pens and
// symbols as the first draw did.
TEST(ZorPlot, RestartingThePensRestartsTheSymbols)
{
    ZorPlot plot;
    // Three steps take both cycles away from their start, so the first pen and first symbol below
    // can't come from an untouched counter.
    for (int i = 0; i < 3; ++i) {
        plot.nextPen();
        delete plot.nextSymbol();
    }
    plot.resetPens();
    EXPECT_EQ(plot.nextPen().color(), QColor(Qt::blue));
    std::unique_ptr<QwtSymbol> symbol(plot.nextSymbol());
    EXPECT_EQ(symbol->style(), QwtSymbol::Diamond);
    EXPECT_EQ(symbol->brush().color(), QColor(Qt::blue));
}

TEST(ZorPlot, NearestSampleFollowsThePickRule)
{
    ZorPlot plot;
    // The plot is never shown, so nothing lays it out by itself. Fixed scales, a fixed size, then
    // replot and updateLayout give the axes the pixel mapping that sampleAt inverts and getIndex
    // measures with.
    plot.setAxisScale(QwtPlot::xBottom, 0.0, 100.0);
    plot.setAxisScale(QwtPlot::yLeft, 0.0, 100.0);
    plot.resize(500, 400);
    plot.replot();
    plot.updateLayout();
    const QPoint pos(150, 120);
    // Samples are placed at given pixel offsets to the right of pos.
    auto sampleAt = [&](double dx, double dy) {
        return QPointF(plot.invTransform(QwtPlot::xBottom, pos.x() + dx),
                       plot.invTransform(QwtPlot::yLeft, pos.y() + dy));
    };
    struct Case {
        const char* name;
        QVector<QPointF> offsets;
        int expected;
    };
    // The first sample is taken at any distance, and a later one must be both nearer and within 15
    // pixels. The best distance is cut to an int: 5.7 is kept as 5, so 5.2 is not nearer and index
    // 0 stays. In the diagonal case the distances are 10, 5 and 10, so index 1 wins. 4e9 exceeds
    // the largest 32-bit int, and such a first sample must still lose to one 3 pixels away.
    const Case cases[] = {
        {"one far sample is still chosen", {{300, 200}}, 0},
        {"a closer later sample wins", {{20, 0}, {5, 0}}, 1},
        {"a nearly equal later sample keeps the first", {{5, 0}, {0, 5.5}}, 0},
        {"best distance is kept in whole pixels", {{5.7, 0}, {5.2, 0}}, 0},
        {"later samples beyond 15 pixels never win", {{40, 0}, {16, 0}, {3, 4}}, 2},
        {"diagonal distance", {{10, 0}, {3, 4}, {6, 8}}, 1},
        {"a first sample beyond any int distance", {{4e9, 0}, {3, 0}}, 1},
    };
    for (const Case& c : cases) {
        QVector<double> xs, ys;
        for (const QPointF& offset : c.offsets) {
            const QPointF sample = sampleAt(offset.x(), offset.y());
            xs.append(sample.x());
            ys.append(sample.y());
        }
        EXPECT_EQ(plot.getIndex(xs, ys, pos), c.expected) << c.name;
    }
    // Comparisons with NaN are false, so a first sample whose distance is NaN could never be
    // beaten by a later one. It has to give way to the first sample that has a position.
    const QPointF near = sampleAt(2, 0);
    EXPECT_EQ(plot.getIndex({qQNaN(), near.x()}, {qQNaN(), near.y()}, pos), 1)
        << "a first sample without a position";
    // With no samples, or with x and y lists of different length, there is no valid index and the
    // answer is -1. The last case would have had three usable pairs, but is still refused as a
    // whole.
    EXPECT_EQ(plot.getIndex({}, {}, pos), -1);
    EXPECT_EQ(plot.getIndex({1.0}, {}, pos), -1);
    EXPECT_EQ(plot.getIndex({1, 2, 3}, {1, 2, 3, 4}, pos), -1);
}

TEST(ZorPlot, ImageExportWritesFourThirdsOfTheRequestedPixels)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ZorPlot plot;
    plot.setTitle(QStringLiteral("Survival"));
    auto* curve = new zor::ZorCurve();
    curve->setSamples(QVector<double>{0, 1, 2, 3}, QVector<double>{1.0, 0.9, 0.7, 0.4});
    curve->setPen(plot.nextPen());
    curve->attach(&plot);

    struct Case {
        int width, height;
        QSize expected; // size in mm at 100 dpi, rounded to pixels
    };
    // 600 x 400 asks for 203 x 135 mm; 75 x 150 for 25 x 50 mm.
    const Case cases[] = {{600, 400, {799, 531}}, {75, 150, {98, 197}}, {800, 600, {1063, 799}}};
    for (const Case& c : cases) {
        const QString file =
            dir.filePath(QStringLiteral("plot_%1x%2.png").arg(c.width).arg(c.height));
        plot.exportImage(file, c.width, c.height);
        QImageReader reader(file);
        EXPECT_EQ(reader.format(), QByteArray("png")) << file.toStdString();
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << file.toStdString();
        EXPECT_EQ(image.size(), c.expected);
        // PNG stores the resolution as whole dots per metre. 100 dpi is 3937.008, stored as 3937,
        // which doesn't convert back to exactly 100, hence the tolerance.
        EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, 100.0, 0.5);
    }
    EXPECT_EQ(ZorPlot::imageFormat(), QStringLiteral("png"));
}

TEST(ZorPlot, ExportToAnUnwritablePlaceIsIgnored)
{
    ZorPlot plot;
    // A missing folder is reported through the return value and is not created.
    EXPECT_FALSE(plot.exportImage(QStringLiteral("/nonexistent-folder/plot.png"), 100, 100));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/nonexistent-folder/plot.png")));
}

// An image is written whole or not at all: a read-only folder, a name too long for the file
// system and a full disk each report the failure, with the system's text of the first failure
// since it was last asked for, and leave the image written before as it was, with no partial
// file beside it.
TEST(ZorPlot, ImageThatCannotBeWrittenIsReportedAndLeavesTheEarlierOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ZorPlot plot;
    plot.setTitle(QStringLiteral("Earlier"));
    const QString folder = dir.filePath(QStringLiteral("images"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/plot.png");
    ASSERT_TRUE(plot.exportImage(file, 600, 400));
    const QByteArray earlier = contents(file);
    // The image must be larger than the 4096 bytes allowed further down, or the write on the full
    // disk would fit and succeed.
    ASSERT_GT(earlier.size(), 4096);
    // The new title changes the picture, so an overwritten file would differ from the bytes saved
    // in earlier. With the same title a rewrite could go unnoticed.
    plot.setTitle(QStringLiteral("Later"));

    {
        // The guard lasts for this block; the folder has to be writable again for the later
        // exports. Both replacing a file and creating one are tried.
        const sorel_test::ReadOnlyFolder readOnly(folder);
        EXPECT_FALSE(plot.exportImage(file, 600, 400));
        EXPECT_FALSE(plot.exportImage(folder + QStringLiteral("/new.png"), 600, 400));
    }
    EXPECT_EQ(QStringLiteral("Permission denied"), plot.takeExportError());
    // Taking the error also clears it. Two exports failed above, yet one call collects the first
    // text and the next call finds nothing.
    EXPECT_EQ(QString(), plot.takeExportError());
    // 260 letters and the suffix make a name of 264 characters, above the usual limit of 255 for
    // one path component.
    EXPECT_FALSE(plot.exportImage(folder + QLatin1Char('/') + QString(260, QLatin1Char('x')) +
                                      QStringLiteral(".png"),
                                  600, 400));
    EXPECT_EQ(QStringLiteral("File name too long"), plot.takeExportError());
    {
        const sorel_test::FullDisk full(4096);
        EXPECT_FALSE(plot.exportImage(file, 600, 400));
    }
    EXPECT_EQ(QStringLiteral("File too large"), plot.takeExportError()); // the size limit's text
    EXPECT_EQ(contents(file), earlier);
    // Listing the folder catches what the byte comparison can't: a temporary or half-written file
    // left beside the image by one of the failed exports.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("plot.png")});

    EXPECT_TRUE(plot.exportImage(file, 600, 400));
    // The same call now changes the file, so the equality checked before came from the failures
    // and not from two titles that happen to draw alike.
    EXPECT_NE(contents(file), earlier);
    EXPECT_EQ(QString(), plot.takeExportError());
}

// A plot in a disabled panel (the multi-run disables every panel) draws its image as an
// enabled plot: axis titles and legend in their normal colours. The panel still shows it greyed.
TEST(ZorPlot, ImageOfAPlotInADisabledPanelLooksEnabled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QWidget panel;
    auto* plot = new ZorPlot;
    // From here the panel owns the plot and deletes it, which is why the plot is created with new
    // and not deleted in the test.
    plot->setParent(&panel);
    plot->setTitle(QStringLiteral("Detections"));
    plot->setAxisTitle(QwtPlot::xBottom, QStringLiteral("Days"));
    plot->setAxisTitle(QwtPlot::yLeft, QStringLiteral("Percent"));
    auto* curve = new zor::ZorCurve();
    curve->setTitle(QStringLiteral("Release 1"));
    curve->setSamples(QVector<double>{0, 1, 2, 3}, QVector<double>{1.0, 0.9, 0.7, 0.4});
    curve->setPen(plot->nextPen());
    curve->attach(plot);
    plot->replot();

    const QString enabled = dir.filePath(QStringLiteral("enabled.png"));
    ASSERT_TRUE(plot->exportImage(enabled, 600, 400));
    panel.setEnabled(false);
    // Taken after the panel is disabled, this is the palette the axis inherits while greyed. The
    // export may change colours for its drawing but must end with this palette back in place.
    const QPalette greyed = plot->axisWidget(QwtPlot::xBottom)->palette();
    const QString disabled = dir.filePath(QStringLiteral("disabled.png"));
    ASSERT_TRUE(plot->exportImage(disabled, 600, 400));
    EXPECT_EQ(QImage(disabled), QImage(enabled));

    EXPECT_FALSE(plot->isEnabled());
    EXPECT_EQ(plot->axisWidget(QwtPlot::xBottom)->palette(), greyed);
    // Equal colours are not enough. A palette set explicitly on the axis widget, even the same
    // one, would leave this attribute on, and the axis would no longer simply inherit the palette
    // of its panel.
    EXPECT_FALSE(plot->axisWidget(QwtPlot::xBottom)->testAttribute(Qt::WA_SetPalette));
    panel.setEnabled(true);
    const QString again = dir.filePath(QStringLiteral("again.png"));
    ASSERT_TRUE(plot->exportImage(again, 600, 400));
    // A third image after enabling the panel shows that the export of the disabled plot left
    // nothing behind that alters later drawing.
    EXPECT_EQ(QImage(again), QImage(enabled));
}

// Titles and curve names come from the data (site, release and dataset names): markup in them
// shows as typed, it is not rendered.
TEST(ZorPlot, TitlesAndCurveNamesArePlainText)
{
    ZorPlot plot;
    const QString markup = QStringLiteral("Downstream Mixing at <b>x</b>");
    plot.setTitle(markup);
    plot.setAxisTitle(QwtPlot::xBottom, QStringLiteral("<i>Days</i>"));
    zor::ZorCurve curve;
    curve.setTitle(QStringLiteral("<b>R1</b>"));
    const QFont font(QStringLiteral("Tahoma"), 12);
    const struct {
        QwtText text;
        QString raw;
    } cases[] = {{plot.title(), markup},
                 {plot.axisTitle(QwtPlot::xBottom), QStringLiteral("<i>Days</i>")},
                 {curve.title(), QStringLiteral("<b>R1</b>")}};
    for (const auto& c : cases) {
        // text() returns the raw string whether or not it is drawn as rich text, so this check
        // can't tell the two apart. The width measured below does.
        EXPECT_EQ(c.text.text(), c.raw);
        // Drawn with its tags: wider than the same text with its markup rendered.
        QwtText rendered = c.text;
        rendered.setText(c.raw, QwtText::RichText);
        // Plain drawing adds the seven characters of the opening and closing tag. The 10 pixels of
        // margin are less than those take up, but more than a small difference between the two
        // text engines.
        EXPECT_GT(c.text.textSize(font).width(), rendered.textSize(font).width() + 10)
            << c.raw.toStdString();
    }
}

TEST(ZorPlot, PrintsToAPdfFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ZorPlot plot;
    plot.setTitle(QStringLiteral("Printed"));
    // A null printer is accepted and nothing is drawn.
    plot.print(nullptr);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = dir.filePath(QStringLiteral("plot.pdf"));
    printer.setOutputFileName(file);
    plot.print(&printer);

    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // A PDF begins with this signature, and the size check rejects a file that holds little more
    // than an empty frame.
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_GT(bytes.size(), 1000);
}

TEST(ZorPlot, MarkerDeletedWithThePlotItemsIsNotDeletedAgain)
{
    auto plot = std::make_unique<ZorPlot>();
    plot->marker()->attach(plot.get());
    // The second argument makes Qwt delete the items it detaches, the marker among them. The plot
    // must notice this, or marker() would return a dangling pointer and the destructor would
    // delete it a second time.
    plot->detachItems(QwtPlotItem::Rtti_PlotItem, true);
    EXPECT_EQ(plot->marker(), nullptr);
    plot.reset(); // must not touch the deleted marker

    auto attached = std::make_unique<ZorPlot>();
    attached->marker()->attach(attached.get());
    attached.reset(); // the base deletes its attached marker once
}

TEST(ZorCurve, IsAnUntitledCurve)
{
    zor::ZorCurve curve;
    EXPECT_TRUE(curve.title().isEmpty());
    // Keeping Qwt's own type number lets itemList(Rtti_PlotCurve) and other Qwt code that filters
    // by type find these curves.
    EXPECT_EQ(curve.rtti(), int(QwtPlotItem::Rtti_PlotCurve));
}
