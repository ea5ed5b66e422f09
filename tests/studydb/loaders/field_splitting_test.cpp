/*
 * Checks the text rules that the loaders apply before anything is stored: how a line is cut into
 * fields, which field counts DataLoader takes, how a data row is told from a header, how lines are
 * counted, and which tag-life values and tag codes pass. The tests are tables of inputs with
 * expected results and need no database.
 */
#include "studydb/loaders/AttributeGroupDataLoader.h"
#include "studydb/loaders/DataLoader.h"
#include "studydb/loaders/TagLifeDataLoader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Fields = std::vector<std::string>;

Fields split(const std::string& line)
{
    // Starts with a stale entry, so every case also proves that splitFields() empties the vector
    // first.
    Fields fields{"left over"};
    SorelProcessor::splitFields(line, fields);
    return fields;
}

TEST(FieldSplittingTest, DelimitersAndBars)
{
    // Commas, tabs and line feeds separate fields, while spaces around a field are trimmed. A bar
    // separates too but is also kept as a field, so "a||b" gives five. An empty line has no
    // fields, a line of spaces has one empty field.
    const struct {
        std::string line;
        Fields fields;
    } cases[] = {
        {"a,b", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,", {"a", ""}},
        {"  a ,\tb\t", {"a", "", "b", ""}},
        {" a \t  b ", {"a", "b"}},
        {"a|b", {"a", "|", "b"}},
        {"|a", {"", "|", "a"}},
        {"a|", {"a", "|", ""}},
        {"a||b", {"a", "|", "", "|", "b"}},
        {"", {}},
        {"   ", {""}},
        {"a\nb", {"a", "b"}},
        // Only ASCII blanks are trimmed: the bytes of UTF-8 names stay whole.
        {" Rivi\xC3\xA8re \xC2\xA0,b", {"Rivi\xC3\xA8re \xC2\xA0", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.fields, split(c.line)) << "line [" << c.line << "]";
}

TEST(FieldSplittingTest, CaptureHistoryLinesTakenByTheirFieldCount)
{
    Fields fields;
    // Seven, nine and eleven fit five leading fields plus a code and a date for one, two or three
    // sites; eight is the layout with one detection per line. In the last case the bar counts as a
    // field, which makes eight.
    const struct {
        std::string line;
        bool taken;
    } cases[] = {
        {"", false},
        {"a,b,c,d,e", false},
        {"a,b,c,d,e,f", false},
        {"a,b,c,d,e,f,g", true},
        {"a,b,c,d,e,f,g,h", true},
        {"a,b,c,d,e,f,g,h,i", true},
        {"a,b,c,d,e,f,g,h,i,j", false},
        {"a,b,c,d,e,f,g,h,i,j,k", true},
        {"a,b,c,d,e,f|g", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.taken, DataLoader::splitLine(fields, c.line)) << c.line;
}

// A line is a data row when its tag activation and release dates both parse;
// otherwise it is a header.
TEST(FieldSplittingTest, DataRowsHaveTwoDates)
{
    // The two dates may be in different formats, but a date without a time does not count as one.
    EXPECT_TRUE(DataLoader::isDataRow({"R", "L", "G1", "2010-4-1 8:00", "4/2/2010 8:00:00", "1"}));
    EXPECT_FALSE(DataLoader::isDataRow({"R", "L", "G1", "Activated", "Released", "Site 1"}));
    EXPECT_FALSE(DataLoader::isDataRow({"R", "L", "G1", "2010-04-01", "2010-4-2 8:00", "1"}));
    EXPECT_FALSE(DataLoader::isDataRow({"R", "L", "G1", "2010-4-1 8:00", "", "1"}));
}

TEST(FieldSplittingTest, CountLinesCountsTheReadAfterAFinalLineEnd)
{
    // The count is the number of line feeds plus one, so "a\n" and "a\nb" both give 2. Carriage
    // returns add nothing.
    const struct {
        std::string text;
        int count;
    } cases[] = {
        {"", 1}, {"a\n", 2}, {"a\nb", 2}, {"a\nb\n", 3}, {"a\r\nb\r\n", 3}, {"\n\n", 3},
    };
    for (const auto& c : cases) {
        TagLifeDataLoader loader;
        std::istringstream stream(c.text);
        EXPECT_EQ(c.count, loader.countLines(stream)) << "[" << c.text << "]";
        // Rewound with a clear state for the second pass.
        EXPECT_TRUE(stream.good());
        EXPECT_EQ(0, stream.tellg());
    }
}

TEST(FieldSplittingTest, TagLifeValues)
{
    // Digits and dots with at least one nonzero digit pass; the number of dots does not matter.
    // Signs, blanks and exponents are refused.
    for (const char* valid : {"45.5", "30", "1.2.3", "0.5", "007", ".5"})
        EXPECT_TRUE(TagLifeDataLoader::isValidValue(valid)) << valid;
    for (const char* invalid : {"0", "0.0", "000", ".", "", "-3", "1e5", "abc", "12 5", "+4"})
        EXPECT_FALSE(TagLifeDataLoader::isValidValue(invalid)) << invalid;
}

TEST(FieldSplittingTest, TagCodes)
{
    // A capital G and exactly eight hexadecimal digits, with letters in upper case only.
    for (const char* code : {"G00000000", "G0123ABCD", "GFFFFFFFF"})
        EXPECT_TRUE(AttributeGroupDataLoader::isTagCode(code)) << code;
    for (const char* other : {"G0123abcd", "G0123ABCD0", "G0123ABC", "g0123ABCD", "H0123ABCD",
                              "G0123ABCG", "", "TagCode"})
        EXPECT_FALSE(AttributeGroupDataLoader::isTagCode(other)) << other;
}

} // namespace
