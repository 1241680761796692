// Laying out rectangles and lines of text into the interface's vertex list.
#include "apps/client/render/UiBatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "apps/client/text/GlyphAtlas.h"

namespace fizz::client {

uint32_t NextCodepoint(const char*& at, const char* end) {
    const auto lead = static_cast<unsigned char>(*at++);
    if (lead < 0x80) return lead;
    int extra = 0;
    uint32_t cp = 0, least = 0;
    if ((lead & 0xE0) == 0xC0) extra = 1, cp = lead & 0x1F, least = 0x80;
    else if ((lead & 0xF0) == 0xE0) extra = 2, cp = lead & 0x0F, least = 0x800;
    else if ((lead & 0xF8) == 0xF0) extra = 3, cp = lead & 0x07, least = 0x10000;
    else return 0xFFFD;
    for (int i = 0; i < extra; ++i) {
        if (at == end || (static_cast<unsigned char>(*at) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(*at++) & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

namespace {

// Bit for bit: == would take -0 for 0 (and a NaN never for itself).
template <typename T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool SameQuad(const UiQuad& a, const UiQuad& b) {
    return SameBits(a.min, b.min) && SameBits(a.size, b.size) && SameBits(a.color, b.color) &&
           SameBits(a.cornerRadius, b.cornerRadius) && a.fill == b.fill && SameBits(a.fillAmount, b.fillAmount) &&
           SameBits(a.fontSize, b.fontSize) && a.bold == b.bold && a.align == b.align && SameBits(a.outline, b.outline);
}

}  // namespace

bool UiBatch::LayerMemo::Same(const UiLayer& layer) const {
    if (!valid || !SameBits(transform, layer.transform) || !SameBits(pixelsPerUnit, layer.pixelsPerUnit) ||
        quads.size() != layer.quads.size()) {
        return false;
    }
    size_t at = 0;
    for (size_t i = 0; i < quads.size(); ++i) {
        const UiQuad& q = layer.quads[i];
        if (!SameQuad(quads[i], q) || quads[i].text.size() != q.text.size() ||
            texts.compare(at, q.text.size(), q.text.data(), q.text.size()) != 0) {
            return false;
        }
        at += q.text.size();
    }
    return true;
}

void UiBatch::LayerMemo::Take(const UiLayer& layer) {
    transform = layer.transform;
    pixelsPerUnit = layer.pixelsPerUnit;
    quads.assign(layer.quads.begin(), layer.quads.end());
    texts.clear();
    for (const UiQuad& q : layer.quads) texts.append(q.text.data(), q.text.size());
    valid = true;  // (the quads' own views are left pointing at the frame's texts; only sizes are read)
}

void UiBatch::MakeRoom(size_t count, std::vector<UiVertex>& vertices) {
    for (std::vector<UiVertex>* v : {&vertices, &previous_}) {
        if (v->capacity() >= count) continue;
        v->resize(count, UiVertex{});  // writes every vertex: the pages are touched now
        v->clear();
    }
    lastData_ = nullptr;  // what `vertices` held is gone
}

bool UiBatch::Build(const UiLayers& layers, GlyphAtlas& atlas, std::vector<UiVertex>& vertices) {
    // The last frame's vertices, if these are they and the atlas kept its glyphs where they were.
    const bool known = vertices.data() == lastData_ && vertices.size() == lastSize_ && lastData_ != nullptr &&
                       &atlas == lastAtlas_ && atlas.clears() == lastClears_;
    if (known) {
        previous_.swap(vertices);
    } else {
        previous_.clear();
        for (LayerMemo& memo : memos_) memo.valid = false;
    }
    vertices.clear();
    lastData_ = nullptr;
    if (memos_.size() < layers.size()) memos_.resize(layers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
        const UiLayer& layer = layers[i];
        LayerMemo& memo = memos_[i];
        const size_t first = vertices.size();
        if (memo.Same(layer)) {
            vertices.insert(vertices.end(), previous_.begin() + static_cast<std::ptrdiff_t>(memo.first),
                            previous_.begin() + static_cast<std::ptrdiff_t>(memo.first + memo.count));
        } else {
            if (!AddLayer(layer, atlas, vertices)) {
                for (LayerMemo& m : memos_) m.valid = false;
                return false;
            }
            memo.Take(layer);
        }
        memo.first = first;
        memo.count = vertices.size() - first;
    }
    for (size_t i = layers.size(); i < memos_.size(); ++i) memos_[i].valid = false;
    lastData_ = vertices.data();
    lastSize_ = vertices.size();
    lastAtlas_ = &atlas;
    lastClears_ = atlas.clears();
    return true;
}

void UiBatch::Warm(const UiLayers& layers, GlyphAtlas& atlas) {
    for (const UiLayer& layer : layers) {
        if (atlas.usedRows() * 2 > atlas.size()) break;
        warmed_.clear();
        if (!AddLayer(layer, atlas, warmed_)) break;
    }
    warmed_ = {};
}

bool UiBatch::AddLayer(const UiLayer& layer, GlyphAtlas& atlas, std::vector<UiVertex>& out) {
    const float atlasSize = static_cast<float>(atlas.size());
    for (const UiQuad& quad : layer.quads) {
        if (!quad.text.empty()) {
            if (!AddText(layer, quad, atlas, out)) return false;
        } else if (quad.color.w > 0.0f) {
            const float corner = std::min(quad.cornerRadius, 0.5f * std::min(quad.size.x, quad.size.y));
            AddQuad(layer, quad.min, quad.size, quad.color,
                    {corner, layer.pixelsPerUnit, static_cast<float>(quad.fill), quad.fillAmount}, nullptr, atlasSize, out);
        }
    }
    return true;
}

// One line, laid out as SDL_ttf lays out a whole line: the pen moves on by each advance and the
// kerning, each glyph's box lands on whole pixels, and the line's box takes in every glyph and the
// line's full height. That box is centred vertically in the rectangle and aligned across it.
bool UiBatch::LayOutLine(const UiQuad& quad, GlyphAtlas& atlas, int pixels, Extent& extent) {
    placed_.clear();
    float pen = 0.0f;
    int minX = 0, maxX = 0, minY = 0, maxY = atlas.LineHeight(pixels, quad.bold);
    uint32_t previous = 0;
    const char* at = quad.text.data();
    const char* end = at + quad.text.size();
    while (at < end) {
        const uint32_t cp = NextCodepoint(at, end);
        if (previous) pen += atlas.Kerning(previous, cp, pixels, quad.bold);
        const GlyphAtlas::Glyph* glyph = atlas.Find(cp, pixels, quad.bold);
        if (!glyph) return false;
        const int x = static_cast<int>(std::floor(pen)) + glyph->left, y = glyph->top;  // y down from the line's top
        if (glyph->size.x > 0) {
            placed_.push_back({glyph->at, glyph->size, glm::vec2(static_cast<float>(x), static_cast<float>(y))});
            minX = std::min(minX, x);
            maxX = std::max(maxX, x + glyph->size.x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y + glyph->size.y);
        }
        pen += glyph->advance;
        previous = cp;
    }
    maxX = std::max(maxX, static_cast<int>(std::floor(pen)));
    extent = {minX, maxX, minY, maxY};
    return true;
}

// A line wider than its rectangle is laid out again at the size that fits it (as interface
// toolkits' best fit does), so a long notice stays inside its banner instead of running off screen.
bool UiBatch::AddText(const UiLayer& layer, const UiQuad& quad, GlyphAtlas& atlas, std::vector<UiVertex>& out) {
    const float ppu = layer.pixelsPerUnit;
    const int wanted = std::min(static_cast<int>(std::lround(quad.fontSize * ppu)), kLargestText);
    if (wanted < 4 || quad.color.w <= 0.0f) return true;
    int pixels = wanted;
    Extent e;
    if (!LayOutLine(quad, atlas, pixels, e)) return false;
    const float room = quad.size.x * ppu;
    const int smallest = std::max(4, static_cast<int>(std::ceil(static_cast<float>(wanted) * kSmallestFit)));
    // Hinting and kerning do not scale exactly, so a second or third try may be needed.
    for (int tries = 0; tries < 4 && static_cast<float>(e.maxX - e.minX) > room && pixels > smallest; ++tries) {
        const float fit = room / static_cast<float>(e.maxX - e.minX);
        pixels = std::max(smallest, std::min(pixels - 1, static_cast<int>(std::floor(static_cast<float>(pixels) * fit))));
        if (!LayOutLine(quad, atlas, pixels, e)) return false;
    }
    if (placed_.empty()) return true;
    const int minX = e.minX, maxX = e.maxX, maxY = e.maxY, minY = e.minY;
    const float shrink = static_cast<float>(pixels) / static_cast<float>(wanted);

    const glm::vec2 box = glm::vec2(static_cast<float>(maxX - minX), static_cast<float>(maxY - minY)) / ppu;
    glm::vec2 origin = quad.min + glm::vec2(0.0f, 0.5f * (quad.size.y - box.y));
    if (quad.align == 1) origin.x += 0.5f * (quad.size.x - box.x);
    if (quad.align == 2) origin.x += quad.size.x - box.x;
    // Offsets from the box's bottom left, y up.
    for (auto& p : placed_) {
        p.offset = glm::vec2(p.offset.x - static_cast<float>(minX),
                             static_cast<float>(maxY) - p.offset.y - static_cast<float>(p.size.y));
    }
    const float atlasSize = static_cast<float>(atlas.size());
    const glm::vec4 shape{0.0f, ppu, 0.0f, 1.0f};
    auto line = [&](glm::vec2 shift, glm::vec4 color) {
        for (const auto& p : placed_) {
            AddQuad(layer, origin + shift + p.offset / ppu, glm::vec2(p.size) / ppu, color, shape, &p, atlasSize, out);
        }
    };
    if (quad.outline.w > 0.0f) {
        // A cheap outline: the text in the outline colour shifted round, then the text itself.
        const float o = std::max(1.5f / ppu, quad.fontSize * shrink * 0.06f);
        const glm::vec2 offsets[] = {{o, 0}, {-o, 0}, {0, o}, {0, -o}, {o, o}, {-o, -o}, {o, -o}, {-o, o}};
        for (const auto& off : offsets) line(off, quad.outline);
    }
    line(glm::vec2(0.0f), quad.color);
    return true;
}

void UiBatch::AddQuad(const UiLayer& layer, glm::vec2 min, glm::vec2 size, glm::vec4 color, glm::vec4 shape,
                      const Placed* glyph, float atlasSize, std::vector<UiVertex>& out) const {
    static constexpr glm::vec2 kCorners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glm::vec4 clip[4];
    int left = 0, right = 0, below = 0, above = 0;
    for (int i = 0; i < 4; ++i) {
        clip[i] = layer.transform * glm::vec4(min + kCorners[i] * size, 0.0f, 1.0f);
        left += clip[i].x < -clip[i].w;
        right += clip[i].x > clip[i].w;
        below += clip[i].y < -clip[i].w;
        above += clip[i].y > clip[i].w;
    }
    if (left == 4 || right == 4 || below == 4 || above == 4) return;
    for (int i = 0; i < 4; ++i) {
        glm::vec3 g(0.0f);
        if (glyph) {
            // The glyph's rows run top down in the atlas while the quad's y runs up.
            g = glm::vec3((static_cast<float>(glyph->at.x) + kCorners[i].x * static_cast<float>(glyph->size.x)) / atlasSize,
                          (static_cast<float>(glyph->at.y) + (1.0f - kCorners[i].y) * static_cast<float>(glyph->size.y)) / atlasSize,
                          1.0f);
        }
        out.push_back({clip[i], kCorners[i], size, color, shape, g});
    }
}

}  // namespace fizz::client
