// The loading scene: it reopens the restaurant played last (the first one on a fresh install)
// and shows the load's progress on its slider. Scene files name it "SceneLoader".
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/widgets/Widgets.h"

namespace fizz {

class PrefsStore;
class TypeRegistry;

class LoadingSceneLoader : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static constexpr int kFirstRestaurant = 1;
    static constexpr float kStartDelay = 0.1f;
    // The platform reports 0.9 when the scene is built and waits only for its swap.
    static constexpr float kBuiltProgress = 0.9f;

    Ref<Slider> LoadSlider;

    // The restaurant to open: the saved "CurrentScene" when it names a restaurant of a list of
    // `sceneCount` scenes, else the first one, with `why` saying what was wrong with the saved value.
    static int SceneToResume(const PrefsStore& prefs, int sceneCount, std::string& why);
    // The slider's value for a load progress: progress / 0.9, kept to 0..1.
    static float SliderValue(float progress);

protected:
    void Start() override;

private:
    Routine LoadRoutine();
};

}  // namespace fizz
