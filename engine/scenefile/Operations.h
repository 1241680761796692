// Operations a scene file may bind a button to: a name, the one argument it takes (none, bool,
// integer, float or string) and how to run it on an object or behaviour of the registered type.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <variant>

#include "engine/core/Object.h"

namespace fizz {

enum class OperationArgType { None, Bool, Int, Float, String };

// The argument a binding carries; monostate when the operation takes none.
using OperationArg = std::variant<std::monostate, bool, int, float, std::string>;

struct OperationInfo {
    std::string name;
    OperationArgType argType = OperationArgType::None;
    // target is the object or behaviour the binding names, already checked to be of the type.
    std::function<void(Object& target, const OperationArg& arg)> run;
};

// One operation a scene file bound to a button's press, checked when the file loaded. It holds a
// reference, not a pointer: a target destroyed before the press is skipped.
struct BoundOperation {
    Ref<Object> target;
    OperationArg arg;
    std::function<void(Object& target, const OperationArg& arg)> run;

    // False when the target is gone and nothing ran.
    bool Run() const {
        Object* t = target.get();
        if (!t || !run) return false;
        run(*t, arg);
        return true;
    }
};

// The argument type of a registered operation's parameter; anything else does not compile, so a
// binding's argument can always be checked from the file alone.
template <class A>
constexpr OperationArgType OperationArgTypeOf() {
    using D = std::decay_t<A>;
    static_assert(std::is_same_v<D, bool> || std::is_same_v<D, int> || std::is_same_v<D, float> ||
                      std::is_same_v<D, std::string>,
                  "an operation takes no argument or one bool, int, float or std::string");
    if constexpr (std::is_same_v<D, bool>) return OperationArgType::Bool;
    else if constexpr (std::is_same_v<D, int>) return OperationArgType::Int;
    else if constexpr (std::is_same_v<D, float>) return OperationArgType::Float;
    else return OperationArgType::String;
}

// How a scene file writes an argument of this type, for messages ("true or false").
const char* OperationArgTypeName(OperationArgType type);

}  // namespace fizz
