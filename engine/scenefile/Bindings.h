// Reads a button binding from a scene file ({"target": "@id" or "@id/TypeName", "call": name,
// "arg": value}) and checks it like a reference: the target exists, the operation is registered
// for it, the argument has the operation's type.
#pragma once

#include "engine/scenefile/FieldCodec.h"
#include "engine/scenefile/Operations.h"

namespace fizz {

template <>
struct FieldCodec<BoundOperation> {
    static bool Read(const nlohmann::json& v, BoundOperation& out, LoadContext& ctx, const std::string& ptr);
};

}  // namespace fizz
