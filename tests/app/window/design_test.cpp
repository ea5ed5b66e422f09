#include "app/dialogs/StudyDesignDialog.h"
#include "app/window/StudyDesignName.h"

#include <gtest/gtest.h>

TEST(StudyDesign, NamesAndColours)
{
    EXPECT_EQ(QStringLiteral("Single Release"), studyDesignName(0));
    EXPECT_EQ(QStringLiteral("Paired Release"), studyDesignName(1));
    EXPECT_EQ(QStringLiteral("VIPRE"), studyDesignName(2));
    EXPECT_EQ(QStringLiteral("NA"), studyDesignName(3));
    EXPECT_EQ(QStringLiteral("NA"), studyDesignName(-1));
    EXPECT_EQ(QColor(255, 254, 204), studyDesignColor(0));
    EXPECT_EQ(QColor(204, 230, 255), studyDesignColor(1));
    EXPECT_EQ(QColor(230, 255, 204), studyDesignColor(2));
    EXPECT_FALSE(studyDesignColor(7).isValid());
}

TEST(StudyDesign, DialogStartsOnTheTripleDesignAndMapsOtherValuesToIt)
{
    StudyDesignDialog dialog;
    EXPECT_EQ(2, dialog.selectedDesign());
    EXPECT_EQ(QStringLiteral("StudyDesignDialog"), dialog.objectName());
    for (int design : {0, 1, 2}) {
        dialog.setDesign(design);
        EXPECT_EQ(design, dialog.selectedDesign());
    }
    dialog.setDesign(5);
    EXPECT_EQ(2, dialog.selectedDesign());
}
