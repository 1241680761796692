// The bounded read and the parse that knows where it is: the document is built through the parser's
// event interface so that a failure can name the pointer of the value it was reading.
#include "engine/scenefile/JsonFile.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace fizz {

namespace {

using Json = nlohmann::json;

// Builds the document like the library's own parser (a repeated key keeps the last value) while
// keeping the path to the value being read.
class PointerTrackingBuilder {
public:
    explicit PointerTrackingBuilder(Json& root) : root_(root) {}

    bool null() { return Put(Json(nullptr)); }
    bool boolean(bool v) { return Put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return Put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return Put(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return Put(Json(v)); }
    bool string(Json::string_t& v) { return Put(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return Put(Json::binary(std::move(v))); }
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool key(Json::string_t& k) {
        open_.back().key = k;
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_array() { return Close(); }

    bool parse_error(std::size_t, const std::string& lastToken, const nlohmann::detail::exception& ex) {
        if (ex.id == 406) {
            // The lexer read a number that no double holds (1e400): the value it was reading is
            // the one at the current place.
            pointer_ = PointerOfNext();
            reason_ = fmt::format("the number {} is beyond the range of a double", lastToken);
        } else {
            reason_ = std::string("is not valid JSON: ") + ex.what();
        }
        return false;
    }

    const std::string& pointer() const { return pointer_; }
    const std::string& reason() const { return reason_; }

private:
    struct Level {
        Json* node;
        std::string key;  // the key whose value comes next (objects)
    };

    Json* Place(Json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *open_.back().node;
        if (parent.is_object()) {
            Json& slot = parent[open_.back().key];
            slot = std::move(value);
            return &slot;
        }
        // Only the open levels are pointed at, and none of them lies in this array's storage.
        parent.push_back(std::move(value));
        return &parent.back();
    }
    bool Put(Json value) {
        Place(std::move(value));
        return true;
    }
    bool Open(Json container) {
        if (open_.size() >= kJsonDepthLimit) {
            pointer_ = PointerOfNext();
            reason_ = fmt::format("nested deeper than {} levels", kJsonDepthLimit);
            return false;
        }
        Json* node = Place(std::move(container));
        open_.push_back({node, {}});
        return true;
    }
    bool Close() {
        open_.pop_back();
        return true;
    }

    // The pointer of the value the parser reads next: every open level's key, or for an array
    // the index of its open element (the last one) or, at the innermost level, of the next one.
    std::string PointerOfNext() const {
        std::string out;
        for (std::size_t i = 0; i < open_.size(); ++i) {
            const Json& node = *open_[i].node;
            if (node.is_object()) {
                out += "/" + EscapeToken(open_[i].key);
            } else {
                const std::size_t inner = i + 1 < open_.size() ? 1 : 0;
                out += "/" + std::to_string(node.size() - inner);
            }
        }
        return out;
    }

    Json& root_;
    std::vector<Level> open_;
    std::string pointer_;
    std::string reason_;
};

}  // namespace

std::string EscapeToken(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

bool ReadContentText(const std::string& path, std::string& text, JsonProblem& problem, std::size_t limit) {
    namespace fs = std::filesystem;
    problem = {};
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        problem.reason = "cannot be read (missing or not readable)";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        problem.reason = fs::is_directory(status) ? "is a folder, not a file" : "is not a regular file";
        return false;
    }
    const auto tooLarge = [&] {
        problem.reason = limit % (std::size_t{1} << 20) == 0
                             ? fmt::format("is larger than {} MiB, the most a content file may hold", limit >> 20)
                             : fmt::format("is larger than {} bytes, the most a content file may hold", limit);
        return false;
    };
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > limit) return tooLarge();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem.reason = "cannot be read (missing or not readable)";
        return false;
    }
    // The size is checked again while reading: the file may grow after the look at its size.
    text.clear();
    char chunk[64 * 1024];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (text.size() > limit) {
            text.clear();
            return tooLarge();
        }
    }
    if (in.bad()) {
        text.clear();
        problem.reason = "cannot be read (an input error while reading)";
        return false;
    }
    return true;
}

bool ParseJsonText(const std::string& text, nlohmann::json& out, JsonProblem& problem) {
    problem = {};
    Json doc;
    PointerTrackingBuilder builder(doc);
    const bool ok = Json::sax_parse(text, &builder, Json::input_format_t::json, /*strict=*/true,
                                    /*ignore_comments=*/false);
    if (!ok) {
        problem.pointer = builder.pointer();
        problem.reason = builder.reason().empty() ? "is not valid JSON" : builder.reason();
        out = nullptr;
        return false;
    }
    out = std::move(doc);
    return true;
}

bool ReadJsonContent(const std::string& path, nlohmann::json& out, JsonProblem& problem, std::size_t limit) {
    std::string text;
    if (!ReadContentText(path, text, problem, limit)) return false;
    return ParseJsonText(text, out, problem);
}

}  // namespace fizz
