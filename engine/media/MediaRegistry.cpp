// The runtime's registry of drawn and played behaviours, and the model renderer's hooks that keep it.
#include "engine/media/MediaRegistry.h"

#include "engine/core/Runtime.h"
#include "engine/media/ModelRenderer.h"

namespace fizz {

MediaRegistry& MediaRegistry::Of(Runtime& runtime) { return runtime.keptScene().Service<MediaRegistry>(); }

void ModelRenderer::OnEnable() { MediaRegistry::Of(runtime()).models.Add(*this, place_); }
void ModelRenderer::OnDisable() { MediaRegistry::Of(runtime()).models.Remove(place_); }

}  // namespace fizz
