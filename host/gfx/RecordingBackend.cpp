/*
 * Stands in for a GPU by copying its input into plain containers that can be inspected afterwards.
 * The frame is one colour rather than a pixel buffer: a full clear sets drawn, CopyDisp carries it
 * to shown, ReadFrame fills from shown, and ReadDrawn and CopyToTexture fill from drawn. A clear
 * therefore reaches ReadFrame only after CopyDisp.
 */
#include "host/gfx/RecordingBackend.h"

#include <cstring>

namespace host::gfx {

RecordingBackend::RecordingBackend(long width, long height) : width_(width), height_(height) {}

void RecordingBackend::Draw(const DrawCall& call) {
  DrawRecord d;
  d.prim = call.prim;
  // Vertices and state are copied by value, so the record doesn't depend on the caller's arrays
  // after the call.
  d.vertices.assign(call.vertices, call.vertices + call.count);
  d.hasColor = call.hasColor;
  d.hasTex = call.hasTex;
  d.texture = call.texture;
  d.state = *call.state;
  std::memcpy(d.projection, call.projection, sizeof d.projection);
  std::memcpy(d.posMtx, call.posMtx, sizeof d.posMtx);
  static const float kIdentity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // A draw without a normal matrix is recorded with the identity.
  std::memcpy(d.nrmMtx, call.nrmMtx ? call.nrmMtx : kIdentity3, sizeof d.nrmMtx);
  d.hasNormal = call.hasNormal;
  d.hasTex1 = call.hasTex1;
  std::memcpy(d.textures, call.textures, sizeof d.textures);
  d.combiner = call.combiner ? *call.combiner : Combiner{};
  draws.push_back(std::move(d));
}

TexId RecordingBackend::CreateTexture(const TexUpload& t) {
  Texture& tex = textures[next_];
  tex.desc = t;
  if (t.intensity) {
    // Kept as the RGBA8 texels the GL reads from it.
    tex.texels.resize(t.bytes * 4);
    // Each source byte fills all four channels: bytes 10 80 become 10 10 10 10 80 80 80 80, and
    // desc.bytes goes from 2 to 8.
    for (std::size_t i = 0; i < t.bytes; ++i) std::memset(&tex.texels[4 * i], t.data[i], 4);
    tex.desc.intensity = false;
    tex.desc.bytes = tex.texels.size();
  } else {
    tex.texels.assign(t.data, t.data + t.bytes);
  }
  // Must follow the fill, since resizing can move the buffer; desc then no longer refers to the
  // caller's memory.
  tex.desc.data = tex.texels.data();
  return next_++;
}

bool RecordingBackend::UpdateTexture(TexId id, const TexUpload& t) {
  auto it = textures.find(id);
  // Only a plane texture of unchanged size is updated in place; otherwise false is returned and
  // nothing changes.
  if (it == textures.end() || !it->second.desc.plane || !t.plane || it->second.desc.width != t.width ||
      it->second.desc.height != t.height)
    return false;
  it->second.texels.assign(t.data, t.data + t.bytes);
  it->second.desc.data = it->second.texels.data();
  return true;
}

void RecordingBackend::DeleteTexture(TexId id) { textures.erase(id); }

void RecordingBackend::Clear(Rgba8 color, uint32_t, const long* rect) {
  // A clear limited to a rect leaves drawn alone, as one colour can't describe a partly cleared
  // frame.
  if (!rect) drawn = color;
}

void RecordingBackend::ReadFrame(std::vector<uint8_t>& rgba) {
  rgba.resize(static_cast<std::size_t>(width_ * height_) * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], &shown, 4);
}

void RecordingBackend::ReadDrawn(long, long, long w, long h, uint8_t* rgba) {
  for (long i = 0; i < w * h; ++i) std::memcpy(rgba + 4 * i, &drawn, 4);
}

TexId RecordingBackend::CopyToTexture(long, long, long w, long h, TexId reuse, bool half) {
  // Integer division rounds down, so a width of 5 becomes 2; the reuse check compares these halved
  // sizes.
  if (half) w /= 2, h /= 2;
  auto it = textures.find(reuse);
  if (it != textures.end() && it->second.desc.width == w && it->second.desc.height == h) return reuse;
  std::vector<uint8_t> texels(static_cast<std::size_t>(w * h) * 4);
  for (std::size_t i = 0; i < texels.size(); i += 4) std::memcpy(&texels[i], &drawn, 4);
  TexUpload t;
  t.width = w;
  t.height = h;
  t.data = texels.data();
  t.bytes = texels.size();
  t.format = kTexRGBA8;
  // CreateTexture copies the texels before the local vector goes away.
  return CreateTexture(t);
}

std::vector<std::string> RecordingBackend::Calls(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& l : log)
    if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
  return out;
}

}  // namespace host::gfx
