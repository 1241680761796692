// Cost of advancing the tweens of a busy frame: running position, scale and float tweens together.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Runtime.h"
#include "engine/tween/Tweens.h"

namespace fizz {
namespace {

// state.range(0) tweens, a third each of local moves, scales and floats, all long enough to
// stay running; one iteration is one Advance of a 1/60 s frame.
void BM_TweensAdvance(benchmark::State& state) {
    Runtime rt;
    if (!rt.LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "bench")) {
        state.SkipWithError("the scene did not load");
        return;
    }
    const auto count = static_cast<int>(state.range(0));
    std::vector<float> values(static_cast<size_t>(count), 0.0f);
    for (int i = 0; i < count; ++i) {
        Transform& t = rt.activeScene()->CreateObject("o").transform();
        switch (i % 3) {
            case 0:
                rt.tweens().MoveLocal(t, {1.0f, 2.0f, 3.0f}, 1e6f);
                break;
            case 1:
                rt.tweens().Scale(t, glm::vec3(2.0f), 1e6f).SetEase(Ease::OutElastic);
                break;
            default:
                rt.tweens().Float(0.0f, 1.0f, 1e6f,
                                  [&values, i](float v) { values[static_cast<size_t>(i)] = v; });
                break;
        }
    }
    for (auto _ : state) rt.tweens().Advance(1.0f / 60.0f, 1.0f / 60.0f);
    benchmark::DoNotOptimize(values.data());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TweensAdvance)->Arg(1000);

// An idle frame (one long tween running) after state.range(0) tweens have run and ended: the
// cost must not follow how many tweens ever ended.
void BM_TweensIdleAfterMany(benchmark::State& state) {
    Runtime rt;
    if (!rt.LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "bench")) {
        state.SkipWithError("the scene did not load");
        return;
    }
    Transform& t = rt.activeScene()->CreateObject("o").transform();
    for (int64_t i = 0; i < state.range(0); ++i) rt.tweens().MoveLocal(t, {1.0f, 0.0f, 0.0f}, 0.01f);
    rt.tweens().Advance(1.0f, 1.0f);  // all of them end and go to the spare pool
    rt.tweens().Scale(t, glm::vec3(2.0f), 1e6f);
    for (auto _ : state) rt.tweens().Advance(1.0f / 60.0f, 1.0f / 60.0f);
}
BENCHMARK(BM_TweensIdleAfterMany)->Arg(0)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace fizz
