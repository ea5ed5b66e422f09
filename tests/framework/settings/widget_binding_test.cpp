// Widgets bound to settings: the value is shown and every edit is stored.
#include "tests/framework/settings/memory_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <memory>

using zor_test::TestSettings;

namespace {

// Named like the application's range-checked line edit, which is recognised by name.
class RangeLineEdit : public QLineEdit {
    Q_OBJECT
};

// Q_OBJECT gives the class a name of its own in its meta-object; without it the widget would
// report itself as a QLineEdit and be bound like one.
class OtherLineEdit : public QLineEdit {
    Q_OBJECT
};

class WidgetBinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.registerSetting(1, QStringLiteral("name"), QStringLiteral("Lower Granite"));
        settings.registerSetting(2, QStringLiteral("flag"), true);
        settings.registerSetting(3, QStringLiteral("choice"), 2);
        settings.registerSetting(4, QStringLiteral("count"), 7);
        settings.registerSetting(5, QStringLiteral("list"));
        settings.registerSetting(7, QStringLiteral("seven"));
        // Each element is 10 plus its index, so a value read back tells which element it came
        // from: 13 can only be index 3.
        settings.setArrayValue(5, {10, 11, 12, 13});
    }

    TestSettings settings;
};

TEST_F(WidgetBinding, RecognisedWidgetsShowAndStore)
{
    QLineEdit line;
    QCheckBox check;
    QRadioButton radio;
    QComboBox combo;
    // The items must be there before the binding, since an empty combo box cannot take the stored
    // index 2.
    combo.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    QSpinBox spin;
    settings.registerSetting(8, QStringLiteral("radio"), false);

    settings.bindWidget(&line, 1);
    settings.bindWidget(&check, 2);
    settings.bindWidget(&radio, 8);
    settings.bindWidget(&combo, 3);
    settings.bindWidget(&spin, 4);
    EXPECT_EQ(line.text(), QStringLiteral("Lower Granite"));
    EXPECT_TRUE(check.isChecked());
    EXPECT_FALSE(radio.isChecked());
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(spin.value(), 7);

    // Nothing is stored by hand here: each setter changes what its widget shows, and the change
    // signal carries the new value to the settings. Every new value differs from the one shown,
    // because a setter given the present value emits nothing.
    line.setText(QStringLiteral("Bonneville"));
    check.setChecked(false);
    radio.setChecked(true);
    combo.setCurrentIndex(0);
    spin.setValue(42);
    EXPECT_EQ(settings.value(1), QVariant(QStringLiteral("Bonneville")));
    EXPECT_EQ(settings.value(2), QVariant(false));
    EXPECT_EQ(settings.value(8), QVariant(true));
    EXPECT_EQ(settings.value(3), QVariant(0));
    EXPECT_EQ(settings.value(4), QVariant(42));
}

TEST_F(WidgetBinding, RangeLineEditIsALineEdit)
{
    RangeLineEdit range;
    settings.bindWidget(&range, 1);
    EXPECT_EQ(range.text(), QStringLiteral("Lower Granite"));
    range.setText(QStringLiteral("0.5"));
    EXPECT_EQ(settings.stringValue(1), QStringLiteral("0.5"));
}

TEST_F(WidgetBinding, ShownValueThatChangesTheWidgetIsStoredBackAsText)
{
    settings.registerSetting(9, QStringLiteral("number"), 12.5);
    // The line starts with another text, so showing 12.5 changes it and emits the signal. The
    // binding treats that like an edit, and the stored number becomes the text "12.5".
    QLineEdit line(QStringLiteral("old"));
    settings.bindWidget(&line, 9);
    EXPECT_EQ(settings.value(9), QVariant(QStringLiteral("12.5")));
}

TEST_F(WidgetBinding, OtherClassNamesAreMappedButNeverStored)
{
    settings.registerSetting(9, QStringLiteral("fraction"), 0.5);
    QDoubleSpinBox fraction;
    OtherLineEdit other;
    settings.bindWidget(&fraction, 9);
    settings.bindWidget(&other, 1);
    // A widget of an unrecognised class is not filled from its setting either: the line stays
    // empty although setting 1 has a default.
    EXPECT_EQ(other.text(), QString());
    fraction.setValue(0.75);
    other.setText(QStringLiteral("ignored"));
    // Even an explicit notice for the mapped id stores nothing: the box shows 0.75 and the setting
    // still reads 0.5.
    settings.settingChanged(9);
    EXPECT_EQ(settings.value(9).toDouble(), 0.5);
    EXPECT_EQ(settings.stringValue(1), QStringLiteral("Lower Granite"));
}

TEST_F(WidgetBinding, ArrayElementsMapUnderIdTimesAMillionPlusIndex)
{
    QSpinBox element;
    // Element 3 of setting 5 is mapped as 5 * 1000000 + 3 = 5000003. An edit replaces that element
    // alone; the other three keep their values.
    settings.bindArrayWidget(&element, 5, 3);
    EXPECT_EQ(element.value(), 13);
    element.setValue(99);
    EXPECT_EQ(settings.arrayValue(5), (QList<QVariant>{10, 11, 12, 99}));

    // The mapped id alone selects what is written.
    settings.registerSetting(1, QStringLiteral("name"));
    QLineEdit first;
    QLineEdit seventh;
    settings.setArrayValue(1, {QStringLiteral("x"), QStringLiteral("y")});
    // Element 0 of setting 1 gets the id 1000000, which keeps it apart from the plain setting 1.
    // The 7 on the next line is below the factor and so stands for a whole setting.
    settings.mapWidget(&first, 1 * zor::ZorSettings::ElementFactor, QStringLiteral("x"), false);
    settings.mapWidget(&seventh, 7, QVariant(), false);
    // With the signals blocked the new text cannot be stored by the edit itself, so the values
    // checked below can only come from the settingChanged calls.
    first.blockSignals(true);
    first.setText(QStringLiteral("first element"));
    first.blockSignals(false);
    seventh.blockSignals(true);
    seventh.setText(QStringLiteral("plain"));
    seventh.blockSignals(false);
    settings.settingChanged(1000000);
    settings.settingChanged(7);
    EXPECT_EQ(settings.arrayValue(1),
              (QList<QVariant>{QStringLiteral("first element"), QStringLiteral("y")}));
    EXPECT_EQ(settings.stringValue(7), QStringLiteral("plain"));
    // No widget is mapped under 8000000 and no setting 8 is registered here; the call only has to
    // return without failing.
    settings.settingChanged(8 * zor::ZorSettings::ElementFactor);
}

TEST_F(WidgetBinding, RemoveMappingsStopsStoring)
{
    QSpinBox spin;
    settings.bindWidget(&spin, 4);
    // After this the spin box is an ordinary widget: the edit to 3 leaves the setting at its
    // default of 7.
    settings.removeMappings(&spin);
    spin.setValue(3);
    EXPECT_EQ(settings.value(4).toInt(), 7);
}

TEST_F(WidgetBinding, DisconnectFirstCutsOtherConnectionsButNotTheDestructionWatch)
{
    int edits = 0;
    auto line = std::make_unique<QLineEdit>();
    QObject::connect(line.get(), &QLineEdit::textChanged, [&edits] { ++edits; });
    // The true asks for the widget's other connections to be cut first. The counter staying at 0
    // shows that the cut comes before the value is shown, as filling the empty line would already
    // have counted once. The binding's own connection is made after the cut, or the next edit
    // would not be stored.
    settings.bindWidget(line.get(), 1, true);
    line->setText(QStringLiteral("Ice Harbor"));
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(settings.stringValue(1), QStringLiteral("Ice Harbor"));

    // Rebinding does not connect twice.
    settings.bindWidget(line.get(), 1);
    line->setText(QStringLiteral("McNary"));
    EXPECT_EQ(settings.stringValue(1), QStringLiteral("McNary"));

    // The widget is destroyed while still mapped. Its mapping has to go with it, or settingChanged
    // would read the text of a deleted line edit.
    line.reset();
    settings.settingChanged(1);
    EXPECT_EQ(settings.stringValue(1), QStringLiteral("McNary"));
}

} // namespace

#include "widget_binding_test.moc"
