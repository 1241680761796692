// The interface of world objects that react to a tap (unlocker boxes and markers, the rich visitor).
#pragma once

namespace fizz {

class IClickable {
public:
    virtual ~IClickable() = default;
    // The object was tapped.
    virtual void OnClick() = 0;
};

}  // namespace fizz
