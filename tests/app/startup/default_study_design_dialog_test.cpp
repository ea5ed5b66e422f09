// The start-up dialog as drawn: every radio button's indicator, checked or not, stands out from
// the dialog's dark green, and the checked one looks different from the others.
#include "app/startup/DefaultStudyDesignDialog.h"

#include <QImage>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtMath>
#include <gtest/gtest.h>

namespace {

// Relative luminance of a colour (WCAG 2).
double luminance(QColor colour)
{
    auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : qPow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Where the radio button's style draws its indicator, in the dialog's coordinates.
QRect indicatorArea(const QRadioButton* radio, const QWidget* dialog)
{
    QStyleOptionButton option;
    option.initFrom(radio);
    option.text = radio->text();
    option.state |= radio->isChecked() ? QStyle::State_On : QStyle::State_Off;
    const QRect area =
        radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
    return QRect(radio->mapTo(dialog, area.topLeft()), area.size());
}

// The pixels of the area that contrast with the background at least 3 : 1, the least contrast
// asked of the parts of a control (WCAG 2.1, 1.4.11).
int visiblePixels(const QImage& image, const QRect& area, QColor background)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (contrast(image.pixelColor(x, y), background) >= 3.0)
                ++count;
    return count;
}

} // namespace

TEST(DefaultStudyDesignDialog, EveryRadioIndicatorIsVisibleOnTheDialogsGreen)
{
    DefaultStudyDesignDialog dialog;
    dialog.show();
    const QColor background(0x00, 0x64, 0x00);
    const QList<QRadioButton*> radios = dialog.findChildren<QRadioButton*>();
    ASSERT_EQ(3, radios.size());
    for (int design : {0, 1, 2}) {
        SCOPED_TRACE(design);
        dialog.setDesign(design);
        const QImage image = dialog.grab().toImage();
        ASSERT_EQ(background, image.pixelColor(2, 2)); // the dialog's own background
        QList<QImage> indicators;
        for (const QRadioButton* radio : radios) {
            SCOPED_TRACE(radio->text().toStdString());
            const QRect area = indicatorArea(radio, &dialog);
            ASSERT_TRUE(image.rect().contains(area));
            ASSERT_GE(area.width(), 6);
            // A ring at least: as many visible pixels as half the area's perimeter.
            EXPECT_GE(visiblePixels(image, area, background), area.width() + area.height());
            indicators << image.copy(area);
        }
        // The checked indicator is drawn unlike the two others, which look alike.
        const int checked = radios.indexOf(
            design == 0   ? dialog.findChild<QRadioButton*>(QStringLiteral("singleReleaseRadio_"))
            : design == 1 ? dialog.findChild<QRadioButton*>(QStringLiteral("pairedReleaseRadio_"))
                          : dialog.findChild<QRadioButton*>(QStringLiteral("tripleReleaseRadio_")));
        ASSERT_GE(checked, 0);
        for (int i = 0; i < radios.size(); ++i)
            if (i != checked) {
                EXPECT_NE(indicators[i], indicators[checked]) << i;
            }
    }
}
