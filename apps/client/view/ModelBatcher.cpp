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

    void TakeWorldVersion() { worldVersion = renderer->transform().worldVersion(); }
};

struct ModelBatcher::Patch {
    SceneryMesh mesh;
    std::vector<Item*> members;
    bool dirty = false;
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
            if (item.patch) Unmerge(item);
        } else if (item.patch && !stands) {
            item.TakeWorldVersion();  // moved and back, or reparented in place: the same world
        } else if (!item.patch && !item.changed && model && ++item.stillFrames >= kSettleFrames) {
            Merge(item, true);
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
        if (model->shadowRadius > 0.0f) {
            // Just above the floor under the object, so it never fights the floor's depth.
            const float side = model->shadowRadius * 2.0f;
            const glm::vec2 center(world[3].x, world[3].z);
            if (frustum.SeesSphere(glm::vec3(center.x, 0.02f, center.y), side * 0.7072f)) {
                list.shadows.push_back({center, side, 0.0f});
            }
        }
    }
    if (listChanged) {
        Sweep();
        lastChanges_ = changes;
    }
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

void ModelBatcher::Merge(Item& item, bool late) {
    const auto px = static_cast<int32_t>(std::floor(item.world[3].x / kPatchSize));
    const auto pz = static_cast<int32_t>(std::floor(item.world[3].z / kPatchSize));
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(px)) << 33) |
                         (static_cast<uint64_t>(static_cast<uint32_t>(pz)) << 1) | (late ? 1u : 0u);
    auto [at, fresh] = patchAt_.try_emplace(key, patches_.size());
    if (fresh) patches_.push_back(std::make_unique<Patch>());
    Patch& patch = *patches_[at->second];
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
}

// Renderers that were not in this frame's list have been disabled or destroyed.
void ModelBatcher::Sweep() {
    for (auto it = items_.begin(); it != items_.end();) {
        if (it->second.seen == frame_) {
            ++it;
            continue;
        }
        if (it->second.patch) Unmerge(it->second);
        it = items_.erase(it);
    }
}

void ModelBatcher::Rebuild(Patch& patch) {
    // In the order the renderers were made (file order for a scene's own objects), as they were
    // drawn one by one: where two surfaces meet at the same depth the later one still shows.
    std::sort(patch.members.begin(), patch.members.end(),
              [](const Item* a, const Item* b) { return a->renderer->InstanceId() < b->renderer->InstanceId(); });
    auto& vertices = patch.mesh.vertices;
    vertices.clear();
    // The whole size at once: grown vertex by vertex, a patch of the opened restaurant moved its
    // vertices a dozen times over in the frame it was merged.
    size_t count = 0;
    for (const Item* item : patch.members) {
        for (const ModelPart& part : item->model->parts) count += shapes_[static_cast<size_t>(part.shape)].size();
    }
    vertices.reserve(count);
    for (const Item* item : patch.members) {
        for (const ModelPart& part : item->model->parts) {
            const glm::mat4 m = item->world * part.local;
            const glm::mat3 n = NormalMatrix(m);
            const glm::vec4 color = PartColor(part, item->tint);
            for (const Vertex& v : shapes_[static_cast<size_t>(part.shape)]) {
                vertices.push_back({glm::vec3(m * glm::vec4(v.position, 1.0f)), n * v.normal, color});
            }
        }
    }
    glm::vec3 lo(0.0f), hi(0.0f);
    if (!vertices.empty()) lo = hi = vertices.front().position;
    for (const auto& v : vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    patch.mesh.min = lo;
    patch.mesh.max = hi;
    patch.mesh.build = NextBuild();
    patch.dirty = false;
    ++counts_.rebuilds;
}

void ModelBatcher::EmitInstances(const Item& item, DrawList& list) const {
    for (const ModelPart& part : item.model->parts) {
        const glm::mat4 m = item.world * part.local;
        list.parts[static_cast<size_t>(part.shape)].push_back({m, NormalMatrix(m), PartColor(part, item.tint)});
    }
}

}  // namespace fizz::client
