// The fixed text formats of the reports, including those built as copies of
// others (a wrong construction order shows up here).
#include "framework/report/ZorStyle.h"

#include <QFont>
#include <gtest/gtest.h>

using zor::ZorStyle;

// Walks a table of formats and expected values under one set of checks, so covering another block
// format takes only a new row. Margins that were never set also read as 0, which is why the flush
// format gets an extra check after the loop.
TEST(ZorStyle, BlockFormats)
{
    const ZorStyle s;
    const QColor headerBackground(245, 250, 255, 255);
    struct Case {
        const char* name;
        // Refers into the ZorStyle object instead of copying from it, so that object has to be
        // declared before the table and outlive it.
        const QTextBlockFormat& format;
        qreal top, bottom, left, right;
        Qt::Alignment alignment; // 0: not set
        bool shaded;
    };
    const Case cases[] = {
        {"paragraph", s.paragraphFormat, 12, 10, 0, 0, {}, false},
        {"flush", s.flushBlockFormat, 0, 0, 0, 0, {}, false},
        {"section", s.sectionBlockFormat, 18, 10, 0, 0, {}, false},
        {"rightCell", s.rightCellBlockFormat, 0, 0, 4, 4, Qt::AlignRight, false},
        {"leftCell", s.leftCellBlockFormat, 0, 0, 4, 4, Qt::AlignLeft, false},
        {"centerCell", s.centerCellBlockFormat, 0, 0, 4, 4, Qt::AlignHCenter, false},
        {"centerHeader", s.centerHeaderBlockFormat, 0, 0, 4, 4, Qt::AlignHCenter, true},
        {"leftHeader", s.leftHeaderBlockFormat, 0, 0, 4, 4, Qt::AlignLeft, true},
        {"indent", s.indentBlockFormat, 0, 0, 10, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.format.topMargin(), c.top);
        EXPECT_EQ(c.format.bottomMargin(), c.bottom);
        EXPECT_EQ(c.format.leftMargin(), c.left);
        EXPECT_EQ(c.format.rightMargin(), c.right);
        // An empty Qt::Alignment converts to false. Those rows test for the missing property,
        // because alignment() reports AlignLeft for an unset format and could not tell it from the
        // leftCell case.
        if (c.alignment)
            EXPECT_EQ(c.format.alignment(), c.alignment);
        else
            EXPECT_FALSE(c.format.hasProperty(QTextFormat::BlockAlignment));
        // Compared in both directions: header formats must carry a background brush, and a brush
        // that slips into an unshaded format through a copy fails here.
        EXPECT_EQ(c.format.hasProperty(QTextFormat::BackgroundBrush), c.shaded);
        if (c.shaded) {
            EXPECT_EQ(c.format.background().color(), headerBackground);
            // The colour alone is not enough, since a brush with the right colour but the style
            // NoBrush would paint nothing.
            EXPECT_EQ(c.format.background().style(), Qt::SolidPattern);
        }
    }
    // Reading 0 cannot show whether the margin was set; the property must really be there.
    EXPECT_TRUE(s.flushBlockFormat.hasProperty(QTextFormat::BlockTopMargin));
}

TEST(ZorStyle, CharacterFormats)
{
    const ZorStyle s;
    struct Case {
        const char* name;
        // The cell formats derive from QTextCharFormat, so they bind here as they are, without a
        // copy or slicing.
        const QTextCharFormat& format;
        qreal pointSize;
        int weight;
        bool italic;
        bool underline;
        const char* color;
    };
    const Case cases[] = {
        {"text", s.textFormat, 8, QFont::Normal, false, false, "#000000"},
        {"bold", s.boldFormat, 8, QFont::Bold, false, false, "#000000"},
        {"italic", s.italicFormat, 8, QFont::Normal, true, false, "#000000"},
        {"strong", s.strongFormat, 8, QFont::Bold, false, false, "#000000"},
        {"subheading", s.subheadingFormat, 9, QFont::Bold, false, false, "#000000"},
        {"heading", s.headingFormat, 10, QFont::Bold, false, false, "#000000"},
        {"title", s.titleFormat, 12, QFont::Bold, false, true, "#000000"},
        {"error", s.errorFormat, 8, QFont::Normal, false, false, "#ff0000"},
        {"cell", s.cellFormat, 8, QFont::Normal, false, false, "#000000"},
        {"boldCell", s.boldCellFormat, 8, QFont::Bold, false, false, "#000000"},
        {"underlinedCell", s.underlinedCellFormat, 8, QFont::Bold, false, true, "#000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An unset size reads as 0, so each size in the table must have been set on the format
        // itself.
        EXPECT_EQ(c.format.fontPointSize(), c.pointSize);
        EXPECT_EQ(c.format.fontWeight(), c.weight);
        EXPECT_EQ(c.format.fontItalic(), c.italic);
        EXPECT_EQ(c.format.underlineStyle(),
                  c.underline ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline);
        // The expected colour is kept as text and parsed here; "#ff0000" becomes opaque red, for
        // example.
        EXPECT_EQ(c.format.foreground().color(), QColor(QString::fromLatin1(c.color)));
        // No format names a font family, which leaves that choice to the font of the document.
        EXPECT_FALSE(c.format.hasProperty(QTextFormat::FontFamily));
    }
    // Written with textFormat, text overrides the surrounding weight and style.
    EXPECT_TRUE(s.textFormat.hasProperty(QTextFormat::FontWeight));
    EXPECT_TRUE(s.textFormat.hasProperty(QTextFormat::FontItalic));
    // An empty property map means that merging this format into another changes nothing.
    EXPECT_TRUE(s.spareFormat1.properties().isEmpty());
    EXPECT_TRUE(s.spareFormat2.properties().isEmpty());
}

TEST(ZorStyle, TableAndCellFormats)
{
    const ZorStyle s;
    EXPECT_EQ(s.rootFrameFormat.topMargin(), 10);
    EXPECT_EQ(s.rootFrameFormat.rightMargin(), 10);
    EXPECT_EQ(s.rootFrameFormat.bottomMargin(), 10);
    EXPECT_EQ(s.rootFrameFormat.leftMargin(), 10);

    const QTextTableFormat& table = s.tableFormat;
    EXPECT_EQ(table.alignment(), Qt::AlignLeft);
    EXPECT_EQ(table.background().color(), QColor(Qt::white));
    EXPECT_EQ(table.cellPadding(), 2);
    // A new QTextTableFormat starts with a spacing of 2, so this 0 has to be set explicitly.
    EXPECT_EQ(table.cellSpacing(), 0);
    EXPECT_EQ(table.border(), 1);
    EXPECT_EQ(table.borderStyle(), QTextFrameFormat::BorderStyle_Solid);
    EXPECT_EQ(table.borderBrush().color(), QColor(Qt::lightGray));
    EXPECT_EQ(table.topMargin(), 12);
    EXPECT_EQ(table.bottomMargin(), 10);
    EXPECT_EQ(table.leftMargin(), 10);
    // rightMargin() falls back to the general frame margin when the side is unset, so only the
    // property test shows that the right side was left alone.
    EXPECT_FALSE(table.hasProperty(QTextFormat::FrameRightMargin));

    const QTextTableFormat& plain = s.plainTableFormat;
    // Here too the 0 must be set, because a new table format starts with a border of 1.
    EXPECT_EQ(plain.border(), 0);
    EXPECT_EQ(plain.topMargin(), 12);
    EXPECT_EQ(plain.bottomMargin(), 10);
    EXPECT_EQ(plain.leftMargin(), 10);
    // The margins equal those of tableFormat, but its cell padding must not come along with them.
    EXPECT_FALSE(plain.hasProperty(QTextFormat::TableCellPadding));

    EXPECT_EQ(s.paddedCellFormat.leftPadding(), 10);
    EXPECT_FALSE(s.paddedCellFormat.hasProperty(QTextFormat::TableCellRightPadding));
    for (const QTextTableCellFormat* cell :
         {&s.cellFormat, &s.boldCellFormat, &s.underlinedCellFormat}) {
        // This asks for the object type stored in the format, not the C++ type; assigning from an
        // ordinary character format could lose it.
        EXPECT_TRUE(cell->isTableCellFormat());
        EXPECT_EQ(cell->leftPadding(), 10);
        EXPECT_EQ(cell->rightPadding(), 10);
    }
}
