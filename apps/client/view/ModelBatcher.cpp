// Merging still models per patch of ground, instancing the rest, and culling both.
#include "apps/client/view/ModelBatcher.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "apps/client/render/ModelLibrary.h"
#include "engine/core/Console.h"
#include "engine/core/Transform.h"
#include "engine/media/Material.h"
#include "engine/media/ModelRenderer.h"

namespace fizz::client {
namespace {

// Every build of every merged mesh gets its own number, so a renderer holding an uploaded copy
// can tell it apart from any other mesh (also one of another batcher at the same address).
uint64_t NextBuild() {
    static std::atomic<uint64_t> builds{0};
    return ++builds;
}

glm::vec4 TintOf(const ModelRenderer& renderer) {
    glm::vec4 tint = renderer.color;
    if (renderer.material && renderer.material->HasColor("_Color")) tint *= renderer.material->GetColor("_Color");
    return tint;
}

glm::mat3 NormalMatrix(const glm::mat4& world) { return glm::transpose(glm::inverse(glm::mat3(world))); }

glm::vec4 PartColor(const ModelPart& part, glm::vec4 tint) { return part.tint ? part.color * tint : part.color; }

}  // namespace

struct ModelBatcher::Item {
    const ModelRenderer* renderer = nullptr;
    std::string modelName;
    const Model* model = nullptr;
    glm::mat4 world{1.0f};
    glm::vec4 tint{1.0f};
    uint64_t seen = 0;
    uint32_t stillFrames = 0;
    Patch* patch = nullptr;  // merged into this patch; null: drawn as instances
    bool changed = false;    // moved, recoloured or given another model since it was enabled
    // While merged: the transform's world version when `world` was taken. While it is the same,
    // nothing on the way up to the root moved, so the chain is not walked for every merged model.
    uint64_t worldVersion = 0;
    // While merged: its vertices are [builtAt, builtAt + builtCount) of its patch's mesh while that
    // mesh's build is `builtIn`, within bounds lo and hi.
    uint64_t builtIn = 0;
    size_t builtAt = 0, builtCount = 0;
    glm::vec3 lo{0.0f}, hi{0.0f};
    // While settling: the patch counting on it, and for how many vertices.
    Patch* expectedIn = nullptr;
    size_t expectedCount = 0;

    void TakeWorldVersion() { worldVersion = renderer->transform().worldVersion(); }
};

struct ModelBatcher::Patch {
    SceneryMesh mesh;
    std::vector<Item*> members;
    bool dirty = false;
    // The array of its last build but one (or room made ahead): touched memory to build the next
    // one in when the mesh's own array is too small. Its contents mean nothing.
    std::vector<SceneryVertex> spare;
    size_t expected = 0;  // vertices of late-comers settling towards it
};

ModelBatcher::ModelBatcher(const ModelLibrary& models) : models_(models) {
    for (Shape s : {Shape::Box, Shape::Cylinder, Shape::Sphere, Shape::Square}) shapes_[static_cast<size_t>(s)] = BuildShape(s);
}

ModelBatcher::~ModelBatcher() = default;

void ModelBatcher::Gather(const std::vector<ModelRenderer*>& renderers, uint64_t changes, bool sceneStarted,
                          const Frustum& frustum, Console& console, DrawList& list) {
    ++frame_;
    const bool listChanged = changes != lastChanges_ || order_.size() != renderers.size();
    if (listChanged) MapItems(renderers);
    counts_.merged = counts_.instanced = 0;
    // First what each renderer says now, in a pass that does nothing else: its reads of renderers
    // and transforms, most of them out of the caches after the rest of the frame, overlap there,
    // where the loop below, with all it does between them, waited for them one by one (the
    // opened first restaurant's 373 renderers: 80 us a frame before, under 50 after).
    now_.resize(renderers.size());
    for (size_t i = 0; i < renderers.size(); ++i) {
        const Item& item = *order_[i];
        now_[i].worldVersion = renderers[i]->transform().worldVersion();
        now_[i].stands = item.patch && now_[i].worldVersion == item.worldVersion;
        now_[i].sameModel = renderers[i]->model == item.modelName;
        now_[i].tint = TintOf(*renderers[i]);
    }
    for (size_t i = 0; i < renderers.size(); ++i) {
        const ModelRenderer* renderer = renderers[i];
        Item& item = *order_[i];
        const bool fresh = item.seen == 0;
        item.seen = frame_;
        if (!fresh && now_[i].stands && now_[i].sameModel && now_[i].tint == item.tint) {
            // Merged and nothing about it changed, as for most of a scene in most frames: all that
            // is left to do is its shadow, where the branches below would end up too.
            ++counts_.merged;
            AddShadow(*item.model, item.world, frustum, list);
            continue;
        }

        const Model* model = item.model;
        if (fresh || !now_[i].sameModel) {
            item.modelName = renderer->model;
            model = models_.Find(renderer->model);
            if (!model && reportedMissing_.insert(renderer->model).second) {
                console.Log("client: no model named '" + renderer->model + "' in content/models (object '" +
                            renderer->gameObject().name + "')");
            }
        }
        const bool stands = now_[i].stands;
        const glm::mat4 world = stands ? item.world : renderer->transform().localToWorldMatrix();
        const glm::vec4 tint = now_[i].tint;
        if (fresh) {
            item.model = model;
            item.world = world;
            item.tint = tint;
            if (sceneStarted && model) Merge(item, false);
        } else if (model != item.model || world != item.world || tint != item.tint) {
            item.model = model;
            item.world = world;
            item.tint = tint;
            item.changed = true;
            Unexpect(item);
            if (item.patch) Unmerge(item);
        } else if (item.patch && !stands) {
            item.TakeWorldVersion();  // moved and back, or reparented in place: the same world
        } else if (!item.patch && !item.changed && model) {
            ++item.stillFrames;
            // Half settled, most models stay (agents move on at once): its patch makes room for it.
            if (item.stillFrames == kSettleFrames / 2) Expect(item);
            if (item.stillFrames >= kSettleFrames) Merge(item, true);
        }
        if (!model) continue;

        if (item.patch) {
            ++counts_.merged;
        } else {
            ++counts_.instanced;
            const float scale = std::max({glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                                          glm::length(glm::vec3(world[2]))});
            if (frustum.SeesSphere(glm::vec3(world * glm::vec4(model->boundsCenter, 1.0f)), model->boundsRadius * scale)) {
                EmitInstances(item, list);
            }
        }
        AddShadow(*model, world, frustum, list);
    }
    if (listChanged) {
        Sweep();
        lastChanges_ = changes;
    }
    MakeRoom();
    for (auto& patch : patches_) {
        if (patch->dirty) Rebuild(*patch);
        if (!patch->mesh.vertices.empty() && frustum.SeesBox(patch->mesh.min, patch->mesh.max)) {
            list.scenery.push_back(&patch->mesh);
        }
    }
    counts_.patches = patches_.size();
}

// The registry's order holds as long as nobody comes or goes; then each renderer is looked up.
void ModelBatcher::MapItems(const std::vector<ModelRenderer*>& renderers) {
    order_.clear();
    for (const ModelRenderer* renderer : renderers) {
        Item& item = items_[renderer];
        item.renderer = renderer;
        order_.push_back(&item);
    }
}

ModelBatcher::Patch& ModelBatcher::PatchAt(const glm::mat4& world, bool late) {
    const auto px = static_cast<int32_t>(std::floor(world[3].x / kPatchSize));
    const auto pz = static_cast<int32_t>(std::floor(world[3].z / kPatchSize));
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(px)) << 33) |
                         (static_cast<uint64_t>(static_cast<uint32_t>(pz)) << 1) | (late ? 1u : 0u);
    auto [at, fresh] = patchAt_.try_emplace(key, patches_.size());
    if (fresh) patches_.push_back(std::make_unique<Patch>());
    return *patches_[at->second];
}

void ModelBatcher::Merge(Item& item, bool late) {
    Unexpect(item);
    Patch& patch = PatchAt(item.world, late);
    patch.members.push_back(&item);
    patch.dirty = true;
    item.patch = &patch;
    item.TakeWorldVersion();
}

void ModelBatcher::Unmerge(Item& item) {
    Patch& patch = *item.patch;
    auto it = std::find(patch.members.begin(), patch.members.end(), &item);
    if (it != patch.members.end()) {
        *it = patch.members.back();
        patch.members.pop_back();
    }
    patch.dirty = true;
    item.patch = nullptr;
    item.stillFrames = 0;
    item.builtIn = 0;
}

void ModelBatcher::Expect(Item& item) {
    Patch& patch = PatchAt(item.world, true);
    item.expectedIn = &patch;
    item.expectedCount = VertexCount(item);
    if (patch.expected == 0) growing_.push_back(&patch);
    patch.expected += item.expectedCount;
}

void ModelBatcher::Unexpect(Item& item) {
    if (!item.expectedIn) return;
    item.expectedIn->expected -= item.expectedCount;
    item.expectedIn = nullptr;
    item.expectedCount = 0;
}

// Room for what each growing patch expects: its own array if that fits, else its spare, grown
// with a quarter to spare and then touched a few pages a frame (resize writes every vertex).
void ModelBatcher::MakeRoom() {
    size_t budget = kRoomPerFrame;
    for (size_t i = 0; i < growing_.size();) {
        Patch& patch = *growing_[i];
        const size_t want = patch.mesh.vertices.size() + patch.expected;
        if (patch.expected == 0 || patch.mesh.vertices.capacity() >= want || patch.spare.size() >= want) {
            if (patch.expected == 0) {
                growing_[i] = growing_.back();
                growing_.pop_back();
            } else {
                ++i;
            }
            continue;
        }
        if (budget == 0) break;
        if (patch.spare.capacity() < want) {
            std::vector<SceneryVertex> room;
            room.reserve(want + want / 4);
            patch.spare.swap(room);
        }
        const size_t step = std::min(budget, want - patch.spare.size());
        patch.spare.resize(patch.spare.size() + step, SceneryVertex{});
        budget -= step;
    }
}

// Renderers that were not in this frame's list have been disabled or destroyed.
void ModelBatcher::Sweep() {
    for (auto it = items_.begin(); it != items_.end();) {
        if (it->second.seen == frame_) {
            ++it;
            continue;
        }
        Unexpect(it->second);
        if (it->second.patch) Unmerge(it->second);
        it = items_.erase(it);
    }
}

void ModelBatcher::Rebuild(Patch& patch) {
    // In the order the renderers were made (file order for a scene's own objects), as they were
    // drawn one by one: where two surfaces meet at the same depth the later one still shows.
    std::sort(patch.members.begin(), patch.members.end(),
              [](const Item* a, const Item* b) { return a->renderer->InstanceId() < b->renderer->InstanceId(); });
    // A member the last build held is copied from it, the others are worked out: the same maths
    // on the same values, so the same vertices as a build from nothing.
    std::vector<SceneryVertex>& last = patch.mesh.vertices;
    const uint64_t lastBuild = patch.mesh.build;
    auto heldBefore = [&](const Item* item) { return lastBuild != 0 && item->builtIn == lastBuild; };
    size_t count = 0;
    // In place when every member held before comes before every new one: the held ones only
    // move down (or stay), so nothing is overwritten before it is copied.
    bool inPlace = true, newSeen = false;
    for (const Item* item : patch.members) {
        const bool held = heldBefore(item);
        count += held ? item->builtCount : VertexCount(*item);
        if (held && newSeen) inPlace = false;
        newSeen = newSeen || !held;
    }
    inPlace = inPlace && last.capacity() >= count;
    std::vector<SceneryVertex>& out = inPlace ? last : patch.spare;
    // Grown vertex by vertex, a patch of the opened restaurant moved its vertices a dozen times
    // over in the frame it was merged: the whole size at once.
    if (out.capacity() < count) {
        std::vector<SceneryVertex> room;
        room.reserve(count);
        out.swap(room);
        ++counts_.rebuildsInFreshMemory;
    }
    if (!inPlace && out.size() < count) out.resize(count);
    const uint64_t build = NextBuild();
    size_t at = 0;
    bool any = false;
    glm::vec3 lo(0.0f), hi(0.0f);
    for (Item* item : patch.members) {
        if (heldBefore(item)) {
            if (inPlace) {
                if (item->builtAt != at) std::copy_n(last.begin() + static_cast<std::ptrdiff_t>(item->builtAt), item->builtCount, last.begin() + static_cast<std::ptrdiff_t>(at));
            } else {
                std::copy_n(last.begin() + static_cast<std::ptrdiff_t>(item->builtAt), item->builtCount, out.begin() + static_cast<std::ptrdiff_t>(at));
            }
        } else {
            if (inPlace && out.size() < at + VertexCount(*item)) out.resize(at + VertexCount(*item));
            item->builtCount = VertexCount(*item);
            WriteVertices(*item, out.data() + at);
        }
        item->builtIn = build;
        item->builtAt = at;
        at += item->builtCount;
        if (item->builtCount == 0) continue;
        lo = any ? glm::min(lo, item->lo) : item->lo;
        hi = any ? glm::max(hi, item->hi) : item->hi;
        any = true;
    }
    out.resize(count);
    if (!inPlace) patch.mesh.vertices.swap(patch.spare);
    patch.mesh.min = lo;
    patch.mesh.max = hi;
    patch.mesh.build = build;
    patch.dirty = false;
    ++counts_.rebuilds;
}

size_t ModelBatcher::VertexCount(const Item& item) const {
    size_t count = 0;
    for (const ModelPart& part : item.model->parts) count += shapes_[static_cast<size_t>(part.shape)].size();
    return count;
}

void ModelBatcher::WriteVertices(Item& item, SceneryVertex* out) const {
    const SceneryVertex* first = out;
    for (const ModelPart& part : item.model->parts) {
        const glm::mat4 m = item.world * part.local;
        const glm::mat3 n = NormalMatrix(m);
        const glm::vec4 color = PartColor(part, item.tint);
        for (const Vertex& v : shapes_[static_cast<size_t>(part.shape)]) {
            *out++ = {glm::vec3(m * glm::vec4(v.position, 1.0f)), n * v.normal, color};
        }
    }
    item.lo = item.hi = glm::vec3(0.0f);
    if (out != first) item.lo = item.hi = first->position;
    for (const SceneryVertex* v = first; v != out; ++v) {
        item.lo = glm::min(item.lo, v->position);
        item.hi = glm::max(item.hi, v->position);
    }
}

void ModelBatcher::AddShadow(const Model& model, const glm::mat4& world, const Frustum& frustum, DrawList& list) {
    if (!(model.shadowRadius > 0.0f)) return;
    // Just above the floor under the object, so it never fights the floor's depth.
    const float side = model.shadowRadius * 2.0f;
    const glm::vec2 center(world[3].x, world[3].z);
    if (frustum.SeesSphere(glm::vec3(center.x, 0.02f, center.y), side * 0.7072f)) list.shadows.push_back({center, side, 0.0f});
}

void ModelBatcher::EmitInstances(const Item& item, DrawList& list) const {
    for (const ModelPart& part : item.model->parts) {
        const glm::mat4 m = item.world * part.local;
        list.parts[static_cast<size_t>(part.shape)].push_back({m, NormalMatrix(m), PartColor(part, item.tint)});
    }
}

}  // namespace fizz::client
