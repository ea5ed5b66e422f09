#include "app/dialogs/StudyDesignDialog.h"
#include "app/window/StudyDesignName.h"
#include "studydb/settings/StudyType.h"

#include <gtest/gtest.h>

#include <QRadioButton>
#include <QSet>

using namespace sorel;

namespace {

const int Designs[] = {SingleReleaseStudy, PairedReleaseStudy, TripleReleaseStudy};

} // namespace

// Each design names itself and tints the window in a colour of its own; any other value is not
// a design: it reads "NA" and leaves the background plain.
TEST(StudyDesign, EachDesignHasANameAndAColourOfItsOwn)
{
    QSet<QString> names;
    QSet<QRgb> colours;
    for (int design : Designs) {
        SCOPED_TRACE(design);
        EXPECT_NE(QStringLiteral("NA"), studyDesignName(design));
        EXPECT_TRUE(studyDesignColor(design).isValid());
        names << studyDesignName(design);
        colours << studyDesignColor(design).rgb();
    }
    EXPECT_EQ(3, names.size());
    EXPECT_EQ(3, colours.size());
    for (int other : {3, 5, 7, -1}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(QStringLiteral("NA"), studyDesignName(other));
        EXPECT_FALSE(studyDesignColor(other).isValid());
    }
}

// The dialog checks the button of the design it is given and answers the design of the button
// the user checks; it starts on the triple design, which also stands for any value that is no
// other design.
TEST(StudyDesign, DialogAnswersTheDesignOfTheCheckedButton)
{
    StudyDesignDialog dialog;
    EXPECT_EQ(QStringLiteral("StudyDesignDialog"), dialog.objectName());
    const struct {
        int design;
        const char* button;
    } buttons[] = {{SingleReleaseStudy, "singleReleaseRadio_"},
                   {PairedReleaseStudy, "pairedReleaseRadio_"},
                   {TripleReleaseStudy, "tripleReleaseRadio_"}};
    auto checkedButton = [&dialog] {
        for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
            if (radio->isChecked())
                return radio->objectName();
        return QString();
    };
    EXPECT_EQ(QStringLiteral("tripleReleaseRadio_"), checkedButton());
    EXPECT_EQ(TripleReleaseStudy, dialog.selectedDesign());
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.button);
        dialog.setDesign(b.design);
        EXPECT_EQ(QString::fromLatin1(b.button), checkedButton());
        EXPECT_EQ(b.design, dialog.selectedDesign());
    }
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.button);
        auto* radio = dialog.findChild<QRadioButton*>(QString::fromLatin1(b.button));
        ASSERT_NE(nullptr, radio);
        radio->click();
        EXPECT_EQ(b.design, dialog.selectedDesign());
    }
    dialog.setDesign(PairedReleaseStudy);
    dialog.setDesign(5);
    EXPECT_EQ(QStringLiteral("tripleReleaseRadio_"), checkedButton());
    EXPECT_EQ(TripleReleaseStudy, dialog.selectedDesign());
}
