#include "ReportWindowTest.h"

#include "app/window/SorelWindow.h"
#include "reports/registry/OutputKinds.h"

#include <QImage>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTemporaryDir>

// The report generator and a report window after "Compute" render with content. The images
// go to SOREL_SCREENSHOT_DIR when it is set (to look at them), else to a temporary folder.
TEST_F(ReportWindowTest, ReportGeneratorAndAReportAfterComputeRender)
{
    ASSERT_TRUE(compute());
    window->navItem(SorelWindow::ModeledReportNav)->trigger();
    ASSERT_TRUE(waitForIdle());
    window->showReportGeneratorDialog();
    QTemporaryDir temporary;
    const QString folder = qEnvironmentVariableIsSet("SOREL_SCREENSHOT_DIR")
                               ? qEnvironmentVariable("SOREL_SCREENSHOT_DIR")
                               : temporary.path();
    const struct {
        int id;
        const char* file;
    } shots[] = {{SorelWindow::ReportGeneratorWindow, "report_generator.png"},
                 {SorelWindow::ModeledReportWindow, "parameter_report.png"}};
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.file);
        QMdiSubWindow* sub = window->subWindow(windowKey(shot.id));
        ASSERT_NE(nullptr, sub);
        ASSERT_TRUE(sub->isVisible());
        const QImage image = sub->grab().toImage();
        ASSERT_FALSE(image.isNull());
        // More than one colour: the panel drew something.
        const QRgb first = image.pixel(image.width() / 2, image.height() / 2);
        bool varied = false;
        for (int y = 0; y < image.height() && !varied; y += 4)
            for (int x = 0; x < image.width() && !varied; x += 4)
                varied = image.pixel(x, y) != first;
        EXPECT_TRUE(varied);
        EXPECT_TRUE(image.save(folder + QLatin1Char('/') + QLatin1String(shot.file)));
    }
    QWidget* whole = window;
    EXPECT_TRUE(whole->grab().save(folder + QStringLiteral("/main_window.png")));
}
