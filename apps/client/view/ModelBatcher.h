// Turns the enabled model renderers into few draws. Models that stand still are merged into one
// mesh per patch of ground, rebuilt only when something in the patch moves, changes colour,
// changes model or goes; everything else is drawn as instances, one list per primitive shape.
// Blob shadows become one instance list. What the camera cannot see is left out.
//
// Which models stand still is learnt by watching: a model present when a scene comes in is
// merged at once; one that appears later is merged after it has stood still for kSettleFrames,
// into a patch of its own kind, so the few late-comers (props, unlocked tables) rebuild a small
// mesh and not the whole floor; one that moves, changes colour or model after it was enabled
// stays an instance until it is disabled (agents and carried props), so nothing is merged and
// unmerged over and over. A merged model costs a frame only the check that nothing on its line
// of transforms changed.
//
// What a merge costs is mostly memory the process has not touched yet: each new page is a fault
// of about 4 us here, so a patch growing by 4,500 vertices faulted 45 times, ~170 us. The vertex
// maths itself is a tenth of that. So a patch is rebuilt in its own array where it fits (members
// that stay are copied, not worked out again), else in a second array it keeps from its last
// build, and while late-comers settle the room they will need is made and touched ahead, a few
// pages a frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "apps/client/render/DrawList.h"
#include "apps/client/render/Frustum.h"
#include "apps/client/render/Shapes.h"

namespace fizz {
class Console;
class ModelRenderer;
}  // namespace fizz

namespace fizz::client {

class ModelLibrary;
struct Model;

class ModelBatcher {
public:
    static constexpr uint32_t kSettleFrames = 60;
    static constexpr float kPatchSize = 24.0f;  // world units along x and z
    // At most this many vertices' worth of memory is touched ahead in one frame (40 bytes each).
    static constexpr size_t kRoomPerFrame = 800;

    explicit ModelBatcher(const ModelLibrary& models);
    ~ModelBatcher();

    // One frame: `renderers` are every enabled model renderer, `changes` the registry's change
    // count (unchanged: nobody came or went). `sceneStarted` marks the first frame of a scene.
    void Gather(const std::vector<ModelRenderer*>& renderers, uint64_t changes, bool sceneStarted,
                const Frustum& frustum, Console& console, DrawList& list);

    struct Counts {
        size_t merged = 0;      // renderers in merged meshes
        size_t instanced = 0;   // renderers drawn as instances
        size_t patches = 0;     // merged meshes
        size_t rebuilds = 0;    // merged meshes rebuilt, since the start
        size_t rebuildsInFreshMemory = 0;  // of them, those that found no room made for them
    };
    const Counts& counts() const { return counts_; }

private:
    struct Item;
    struct Patch;

    void MapItems(const std::vector<ModelRenderer*>& renderers);
    Patch& PatchAt(const glm::mat4& world, bool late);
    void Merge(Item& item, bool late);
    // A settling late-comer will need room in its patch: count it there, or no longer.
    void Expect(Item& item);
    void Unexpect(Item& item);
    void MakeRoom();
    void Unmerge(Item& item);
    void Sweep();
    void Rebuild(Patch& patch);
    size_t VertexCount(const Item& item) const;
    // Writes the item's model in world space, in its colours, and its bounds.
    void WriteVertices(Item& item, SceneryVertex* out) const;
    void EmitInstances(const Item& item, DrawList& list) const;
    static void AddShadow(const Model& model, const glm::mat4& world, const Frustum& frustum, DrawList& list);

    const ModelLibrary& models_;
    std::array<std::vector<Vertex>, kShapeCount> shapes_;  // the unit shapes, as the renderer draws them
    std::unordered_map<const ModelRenderer*, Item> items_;
    std::vector<Item*> order_;  // the item of each listed renderer, while the list is unchanged
    struct Now {
        uint64_t worldVersion = 0;
        glm::vec4 tint{1.0f};
        bool stands = false;     // merged, and nothing up its line of transforms moved since
        bool sameModel = false;  // names the model its item holds
    };
    std::vector<Now> now_;  // this frame's values of each listed renderer, read first
    std::vector<std::unique_ptr<Patch>> patches_;
    std::unordered_map<uint64_t, size_t> patchAt_;  // by patch coordinates and kind
    std::vector<Patch*> growing_;  // patches with late-comers expected
    std::set<std::string> reportedMissing_;
    uint64_t frame_ = 0;
    uint64_t lastChanges_ = UINT64_MAX;
    Counts counts_;
};

}  // namespace fizz::client
