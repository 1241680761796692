// Content files: only regular files within the size limit are read, and a number no double holds
// (or too deep a nesting) fails with the pointer of the value being read.
#include "engine/scenefile/JsonFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "engine/core/Runtime.h"
#include "tests/engine/scenefile/ContentFolder.h"

namespace fizz {
namespace {

// Appends part the given number of times; zero times gives an empty string. The depth case below
// uses it for its expected pointer: every level there is element 0 of the array around it, so 200
// levels give 200 times "/0".
std::string Repeat(const std::string& part, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += part;
    return out;
}

// Runs ParseJsonText over a table of texts that must fail. The pointer has to match in full and
// the reason only at its start. A pointer of "" means the document itself, and "/" and "~" inside
// a key are written "~1" and "~0", so the key "a/b~" becomes "/a~1b~0".
TEST(JsonFile, ProblemsNameThePointerOfTheValueBeingRead) {
    const struct {
        std::string text;
        std::string pointer;
        std::string reason;  // the start of it
    } cases[] = {
        {"1e400", "", "the number 1e400 is beyond the range of a double"},
        {R"({"a": {"b": -1e309}})", "/a/b", "the number -1e309 is beyond the range of a double"},
        {R"({"list": [1, [2, 3], 4e999]})", "/list/2", "the number 4e999"},
        {R"({"list": [[0, 5e500]]})", "/list/0/1", "the number 5e500"},
        {R"({"a/b~": [1e400]})", "/a~1b~0/0", "the number 1e400"},
        {std::string(kJsonDepthLimit + 1, '['), Repeat("/0", kJsonDepthLimit), "nested deeper than 200 levels"},
        {R"({"a": )", "", "is not valid JSON: [json.exception.parse_error.101]"},
    };
    for (const auto& c : cases) {
        // The depth case is a text of kJsonDepthLimit + 1 brackets, so the trace shows the first
        // 40 characters only.
        SCOPED_TRACE(c.text.substr(0, 40));
        // Starts as a number because a default json is already null: the is_null check below then
        // shows that the failed parse cleared the document.
        nlohmann::json doc = 1;
        JsonProblem problem;
        EXPECT_FALSE(ParseJsonText(c.text, doc, problem));
        EXPECT_TRUE(doc.is_null());
        EXPECT_EQ(problem.pointer, c.pointer);
        // rfind with position 0 can match only at the start, so this is a prefix test; the
        // parser's own words may follow.
        EXPECT_EQ(problem.reason.rfind(c.reason, 0), 0u) << problem.reason;
    }
}

TEST(JsonFile, DeepButAllowedNestingAndRepeatedKeysParseAsBefore) {
    nlohmann::json doc;
    JsonProblem problem;
    // Exactly at the limit, the counterpart of the kJsonDepthLimit + 1 case above.
    const std::string deep = std::string(kJsonDepthLimit, '[') + std::string(kJsonDepthLimit, ']');
    EXPECT_TRUE(ParseJsonText(deep, doc, problem)) << problem.reason;
    // The key "a" appears twice and the later value, 2, must win. 18446744073709551615 is 2^64 -
    // 1, the largest unsigned 64-bit integer.
    ASSERT_TRUE(ParseJsonText(R"({"a": 1, "b": [true, null, "x", 2.5, 18446744073709551615], "a": 2})", doc, problem));
    EXPECT_EQ(doc, nlohmann::json::parse(R"({"a": 2, "b": [true, null, "x", 2.5, 18446744073709551615]})"));
}

TEST(JsonFile, OnlyRegularFilesWithinTheLimitAreRead) {
    testing::ContentFolder folder;
    folder.Write("small.json", R"({"x": 1})");
    // 2002 bytes of valid JSON, so under the 1000 byte limit passed below only its size can have
    // it refused.
    folder.Write("big.json", std::string(2000, ' ') + "{}");
    const std::string fifo = folder.root() + "/fifo.json";
    // An assertion, since without the FIFO its case would meet a missing file and fail for another
    // reason.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {folder.root() + "/missing.json", "cannot be read (missing or not readable)"},
        {folder.root(), "is a folder, not a file"},
        // Neither may block or grow without end: a FIFO waits for a writer, /dev/zero never ends.
        {fifo, "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {folder.root() + "/big.json", "is larger than 1000 bytes, the most a content file may hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        nlohmann::json doc;
        JsonProblem problem;
        EXPECT_FALSE(ReadJsonContent(c.path, doc, problem, 1000));
        // The file as a whole is refused before any value is read, so the pointer stays empty.
        EXPECT_EQ(problem.pointer, "");
        EXPECT_EQ(problem.reason, c.reason);
    }
    nlohmann::json doc;
    JsonProblem problem;
    // The same limit of 1000 lets a small regular file through.
    ASSERT_TRUE(ReadJsonContent(folder.root() + "/small.json", doc, problem, 1000));
    EXPECT_EQ(doc["x"], 1);
}

// game.json used to abort the program on such a number: only syntax errors were caught.
TEST(JsonFile, GameJsonWithANumberBeyondADoubleIsALoadErrorAtItsPointer) {
    testing::ContentFolder folder;
    folder.Write("game.json", R"({"scenes": ["a.json"], "services": {"ads": {"revenue": 1e400}}})");
    RuntimeOptions options;
    options.contentRoot = folder.root();
    Runtime runtime(options);
    auto sink = std::make_shared<CaptureSink>();
    // The sink has to be in place before LoadGameConfig, or the error line would not be captured.
    runtime.console().AddSink(sink);
    EXPECT_FALSE(runtime.LoadGameConfig());
    // Compares the whole list, so the load must print this one line and nothing else.
    EXPECT_EQ(sink->lines, std::vector<std::string>{folder.root() +
                                                    "/game.json: /services/ads/revenue: the number 1e400 is beyond "
                                                    "the range of a double"});
}

}  // namespace
}  // namespace fizz
