// ZorSettings' widget bindings: a bound widget shows its setting's value and its edits are
// stored through the signal mapper.
#include "framework/settings/ZorSettings.h"

#include <QSignalMapper>

namespace zor {

namespace {

// How a recognised widget class signals an edit and which property holds its value.
struct WidgetKind {
    const char* signal;
    const char* property;
};

const WidgetKind* widgetKind(const QObject* widget)
{
    static const WidgetKind text{SIGNAL(textChanged(const QString&)), "text"};
    static const WidgetKind checked{SIGNAL(toggled(bool)), "checked"};
    static const WidgetKind index{SIGNAL(currentIndexChanged(int)), "currentIndex"};
    static const WidgetKind number{SIGNAL(valueChanged(int)), "value"};
    const QLatin1String name(widget->metaObject()->className());
    if (name == QLatin1String("QLineEdit") || name == QLatin1String("RangeLineEdit"))
        return &text;
    if (name == QLatin1String("QCheckBox") || name == QLatin1String("QRadioButton"))
        return &checked;
    if (name == QLatin1String("QComboBox"))
        return &index;
    if (name == QLatin1String("QSpinBox"))
        return &number;
    return nullptr;
}

// The value in the form the widget's property takes.
QVariant shownValue(const WidgetKind* kind, const QVariant& value)
{
    const QByteArray property(kind->property);
    if (property == "text")
        return value.toString();
    if (property == "checked")
        return value.toBool();
    return value.toInt();
}

} // namespace

void ZorSettings::bindWidget(QObject* widget, int id, bool disconnectFirst)
{
    if (widget)
        mapWidget(widget, id, value(id), disconnectFirst);
}

void ZorSettings::bindArrayWidget(QObject* widget, int id, int index, bool disconnectFirst)
{
    if (widget)
        mapWidget(widget, id * ElementFactor + index, elementValue(id, index), disconnectFirst);
}

void ZorSettings::mapWidget(QObject* widget, int mappedId, const QVariant& value,
                            bool disconnectFirst)
{
    if (!widget)
        return;
    // Disconnecting after mapping would also cut the mapper's watch on the widget's
    // destruction.
    if (disconnectFirst)
        widget->disconnect();
    mapper_->setMapping(widget, mappedId);
    const WidgetKind* kind = widgetKind(widget);
    if (!kind)
        return;
    // Connected before the value is shown, so a shown value that changes the widget is
    // stored back at once.
    connect(widget, kind->signal, mapper_, SLOT(map()), Qt::UniqueConnection);
    widget->setProperty(kind->property, shownValue(kind, value));
}

void ZorSettings::removeMappings(QObject* widget)
{
    if (!widget)
        return;
    mapper_->removeMappings(widget);
    if (const WidgetKind* kind = widgetKind(widget))
        disconnect(widget, kind->signal, mapper_, SLOT(map()));
}

void ZorSettings::settingChanged(int mappedId)
{
    int id = mappedId;
    int index = -1;
    if (mappedId >= ElementFactor) {
        id = mappedId / ElementFactor;
        index = mappedId % ElementFactor;
    }
    QObject* widget = mapper_->mapping(mappedId);
    if (!widget)
        return;
    const WidgetKind* kind = widgetKind(widget);
    if (!kind)
        return;
    setElementValue(id, index, widget->property(kind->property));
}

} // namespace zor
