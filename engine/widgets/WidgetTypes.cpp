// Registers the widget behaviours with the scene-file loader.
#include "engine/scenefile/Bindings.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/widgets/Widgets.h"

namespace fizz {

// Ties text names to enumerators and member pointers, which is how scene data reaches the widgets'
// public fields. The enums are named first, then each behaviour lists its fields in one chained
// call, where Range takes no field name and so belongs to the Field just before it. Widget comes
// ahead of the four types that inherit its fields, and a base must stay ahead of them.
void RegisterWidgetTypes(TypeRegistry& r) {
    r.Enum<Canvas::Mode>({{"ScreenSpace", Canvas::Mode::ScreenSpace}, {"WorldSpace", Canvas::Mode::WorldSpace}});
    r.Enum<Canvas::ScaleMode>(
        {{"MatchWidthOrHeight", Canvas::ScaleMode::MatchWidthOrHeight}, {"Expand", Canvas::ScaleMode::Expand}});
    r.Enum<Label::Align>({{"Left", Label::Align::Left}, {"Center", Label::Align::Center}, {"Right", Label::Align::Right}});
    r.Enum<Image::FillMethod>({{"None", Image::FillMethod::None},
                               {"Horizontal", Image::FillMethod::Horizontal},
                               {"Vertical", Image::FillMethod::Vertical},
                               {"Radial", Image::FillMethod::Radial}});
    r.Behaviour<Canvas>("Canvas")
        .Field("mode", &Canvas::mode)
        .Field("referenceSize", &Canvas::referenceSize)
        .Field("sortOrder", &Canvas::sortOrder)
        .Field("worldUnitsPerPixel", &Canvas::worldUnitsPerPixel)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Range(0.0, 1.0)
        .Field("scaleMode", &Canvas::scaleMode);
    r.Behaviour<Widget>("Widget")
        .Field("anchor", &Widget::anchor)
        .Field("position", &Widget::position)
        .Field("size", &Widget::size)
        .Field("pivot", &Widget::pivot);
    r.Behaviour<Label>("Label")
        .Inherits<Widget>()
        .Field("text", &Label::text)
        .Field("color", &Label::color)
        .Field("fontSize", &Label::fontSize)
        .Field("align", &Label::align)
        .Field("bold", &Label::bold)
        .Field("outline", &Label::outline);
    // The fillAmount range matches the clamp in SetFillAmount, which a write through the member
    // pointer does not pass through.
    r.Behaviour<Image>("Image")
        .Inherits<Widget>()
        .Field("sprite", &Image::sprite)
        .Field("color", &Image::color)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount)
        .Range(0.0, 1.0)
        .Field("cornerRadius", &Image::cornerRadius);
    // Only onClick can be bound from a scene; listeners are added by code and run before it in a
    // press.
    r.Behaviour<Button>("Button")
        .Inherits<Widget>()
        .Field("interactable", &Button::interactable)
        .Field("onClick", &Button::onClick);
    // The limits are fields of each slider, so value has no fixed range here: with 10 to 20, a
    // value of 15 normalizes to 0.5.
    r.Behaviour<Slider>("Slider")
        .Inherits<Widget>()
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("value", &Slider::value)
        .Field("fillColor", &Slider::fillColor)
        .Field("backgroundColor", &Slider::backgroundColor);
    // Nested groups multiply their alphas, so 0.5 inside 0.5 shows a widget at 0.25.
    r.Behaviour<OpacityGroup>("OpacityGroup")
        .Field("alpha", &OpacityGroup::alpha)
        .Range(0.0, 1.0)
        .Field("interactable", &OpacityGroup::interactable)
        .Field("blocksRaycasts", &OpacityGroup::blocksRaycasts);
}

}  // namespace fizz
