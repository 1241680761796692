// The console hands every line, unchanged, to every sink.
#include "engine/core/Console.h"

#include <gtest/gtest.h>

namespace fizz {

TEST(Console, SendsEveryLineVerbatimToEverySink) {
    Console console;
    auto a = std::make_shared<CaptureSink>();
    auto b = std::make_shared<CaptureSink>();
    console.AddSink(a);
    console.AddSink(b);
    console.Log("<color=yellow>money</color> 5");
    // Removed between the two lines, b keeps the first and misses the second, while a goes on
    // receiving. The test's own pointer keeps b readable after its removal.
    console.RemoveSink(b);
    console.Log("second");
    EXPECT_EQ(a->lines, (std::vector<std::string>{"<color=yellow>money</color> 5", "second"}));
    EXPECT_EQ(b->lines, (std::vector<std::string>{"<color=yellow>money</color> 5"}));
}

}  // namespace fizz
