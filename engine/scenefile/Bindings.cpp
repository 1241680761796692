// Button bindings: every problem is reported with the pointer of the key at fault, so a designer
// can find the broken entry of a long list.
#include "engine/scenefile/Bindings.h"

#include <fmt/format.h>

#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

namespace {

// Goes by the kind of JSON number, not its value: a Float argument takes 3 as well as 3.5, but an
// Int argument refuses 3.0, which the parser holds as a floating-point number.
bool ArgMatches(OperationArgType type, const nlohmann::json& v) {
    switch (type) {
        case OperationArgType::None: return false;
        case OperationArgType::Bool: return v.is_boolean();
        case OperationArgType::Int: return v.is_number_integer();
        case OperationArgType::Float: return v.is_number();
        case OperationArgType::String: return v.is_string();
    }
    return false;
}

// The argument of the binding at ptr, checked against what the operation takes.
bool ReadArg(const OperationInfo& op, const nlohmann::json& binding, OperationArg& out, LoadContext& ctx,
             const std::string& ptr) {
    // The caller has already made sure that the binding is an object. An "arg" of null still
    // counts as present, so it is an error even for an operation without an argument.
    auto a = binding.find("arg");
    if (op.argType == OperationArgType::None) {
        if (a == binding.end()) return true;
        ctx.Error(ptr + "/arg", fmt::format("{} takes no argument", op.name));
        return false;
    }
    if (a == binding.end()) {
        // There is no "arg" key to point at, so the message carries the pointer of the binding
        // itself.
        ctx.Error(ptr, fmt::format("{} needs an \"arg\" ({})", op.name, OperationArgTypeName(op.argType)));
        return false;
    }
    if (!ArgMatches(op.argType, *a)) {
        ctx.Error(ptr + "/arg",
                  fmt::format("{} takes {}, got {}", op.name, OperationArgTypeName(op.argType), JsonTypeName(*a)));
        return false;
    }
    // The codecs add the range checks every field of the type gets.
    switch (op.argType) {
        // emplace first puts a value of the operation's type into out, then the codec fills it.
        // The kind check above does not cover range: with a 32-bit int, 3000000000 passes
        // ArgMatches and is refused here.
        case OperationArgType::Bool: return FieldCodec<bool>::Read(*a, out.emplace<bool>(), ctx, ptr + "/arg");
        case OperationArgType::Int: return FieldCodec<int>::Read(*a, out.emplace<int>(), ctx, ptr + "/arg");
        case OperationArgType::Float: return FieldCodec<float>::Read(*a, out.emplace<float>(), ctx, ptr + "/arg");
        case OperationArgType::String:
            return FieldCodec<std::string>::Read(*a, out.emplace<std::string>(), ctx, ptr + "/arg");
        case OperationArgType::None: break;
    }
    return true;
}

// Escapes a key for use in a JSON Pointer: "a/b~c" becomes "a~1b~0c". Going character by character
// keeps the "~" of an inserted "~1" from being escaped again.
std::string EscapeKey(const std::string& key) {
    std::string out;
    for (char c : key) out += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
    return out;
}

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

}  // namespace

// Works from the outside in: shape and keys, then the target, then the operation looked up for
// that target, then the argument that operation takes. Each stage needs the one before it, so a
// failure there returns at once, with out still untouched.
bool FieldCodec<BoundOperation>::Read(const nlohmann::json& v, BoundOperation& out, LoadContext& ctx,
                                      const std::string& ptr) {
    if (!v.is_object()) {
        ctx.Error(ptr, "expected a binding {\"target\": \"@id\" or \"@id/TypeName\", \"call\": name}, got " +
                           JsonTypeName(v));
        return false;
    }
    // Unknown keys do not end the read, so later problems are reported in the same pass; ok
    // carries the failure to the final return.
    bool ok = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it.key() != "target" && it.key() != "call" && it.key() != "arg") {
            ctx.Error(ptr + "/" + EscapeKey(it.key()), "unknown key (expected target, call, arg)");
            ok = false;
        }
    }
    auto target = v.find("target");
    auto call = v.find("call");
    if (target == v.end() || call == v.end()) {
        ctx.Error(ptr, "a binding needs a \"target\" and a \"call\"");
        return false;
    }
    std::string name;
    if (!FieldCodec<std::string>::Read(*call, name, ctx, ptr + "/call")) return false;
    std::string ref;
    if (!ParseReference(*target, "@", ref, ctx, ptr + "/target")) return false;
    std::string id = ref, typeName;
    // Splits at the first slash: "door/Lamp" gives id "door" and type name "Lamp". Without a
    // slash, or with nothing after it, typeName stays empty and the binding is to the object
    // itself.
    if (auto slash = ref.find('/'); slash != std::string::npos) {
        id = ref.substr(0, slash);
        typeName = ref.substr(slash + 1);
    }
    GameObject* object = ctx.ResolveObject(id, ptr + "/target");
    if (!object) return false;

    const TypeRegistry& registry = ctx.registry();
    const TypeInfo* type = nullptr;
    Object* resolved = object;
    if (!typeName.empty()) {
        Behaviour* behaviour = ctx.FindBehaviourByTypeName(*object, typeName);
        // From here on a null type means "the object itself", so a named behaviour that is not
        // found, or whose type is not registered, must return before the operation lookup.
        type = behaviour ? registry.Find(typeName) : nullptr;
        if (!type) {
            ctx.Error(ptr + "/target", fmt::format("object \"{}\" has no behaviour \"{}\"", id, typeName));
            return false;
        }
        resolved = behaviour;
    }
    const OperationInfo* op = type ? registry.FindOperation(*type, name) : registry.FindObjectOperation(name);
    if (!op) {
        ctx.Error(ptr + "/call", fmt::format("{} has no operation \"{}\" (it has: {})",
                                             type ? type->name : "an object (\"@id\")", name,
                                             Join(registry.OperationNames(type))));
        return false;
    }
    // Read into a local, so a bad argument leaves out as it was.
    OperationArg arg;
    if (!ReadArg(*op, v, arg, ctx, ptr)) return false;
    out.target = resolved;
    out.arg = std::move(arg);
    out.run = op->run;
    // False here means only that an unknown key was seen; out has been filled all the same.
    return ok;
}

}  // namespace fizz
