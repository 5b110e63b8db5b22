// Immediate camera-space strips of GCRenderer_K: written into display lists
// of the 3D drawer and pushed as deferred records.
#include <cstring>

#include "engine/core/Exception_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/render/BigEndianPut_K.h"
#include "engine/render/gc/GCColorByte_K.h"

namespace {

using gc_color_byte_k::Byte;

using big_endian_put_k::Put32;
using big_endian_put_k::PutF;

// A strip of n triangles needs n + 2 vertices, so this is the longest piece one list can hold.
constexpr unsigned long kMaxTriangles = Draw3D_K::kVertices - 2;

}  // namespace

void GCRenderer_K::DrawStrip(Vertex3D* v, unsigned long n, bool) { PushStrip(v, n); }
void GCRenderer_K::DrawStripAfterScene(Vertex3D* v, unsigned long n, bool) { PushStrip(v, n); }

// n counts triangles, so v must hold n + 2 vertices. Longer strips are cut into pieces, each with
// its own list and record.
void GCRenderer_K::PushStrip(Vertex3D* v, unsigned long n) {
  if (!v) return;
  while (n != 0) {
    const unsigned long c = n < kMaxTriangles ? n : kMaxTriangles;
    const unsigned long count = c + 2;
    Draw3D_K::GCDisplayListVertex3D* list = draw3D_.TakeList();
    // Without a free list the rest of the strip is dropped; the pieces already pushed stay.
    if (!list) return;
    uint8_t* p = list->data;
    *p++ = 0x9C;
    *p++ = static_cast<uint8_t>(count >> 8);
    *p++ = static_cast<uint8_t>(count);
    bool translucent = false;
    float sumZ = 0.0f;
    for (unsigned long i = 0; i < count; ++i) {
      const Vertex3D& x = v[i];
      p = PutF(PutF(PutF(p, x.pos.x), x.pos.y), -x.pos.z);
      const uint8_t a = Byte(x.color.a);
      *p++ = Byte(x.color.r), *p++ = Byte(x.color.g), *p++ = Byte(x.color.b), *p++ = a;
      p = PutF(PutF(p, x.u), x.v);
      if (a < 255) translucent = true;
      sumZ += x.pos.z;
    }
    // The size is rounded up to 32 bytes and the gap zeroed. Four vertices of 24 bytes after the 3
    // header bytes make 99, stored as 128.
    const long used = static_cast<long>(p - list->data);
    list->curSize = (used + 31) / 32 * 32;
    std::memset(p, 0, static_cast<std::size_t>(list->curSize - used));

    // The vertices are already in camera space. The matrix must be set before PushADraw, which
    // copies the current one.
    SetLocal2Cam(gDraw3DIdentityMat, kIdentitySlot);
    NoOmnis();
    const Material_K* m = GetActiveMaterial();
    const uint32_t flags = m ? m->GetRenderFlags() : 0;
    uint8_t level = 10;
    uint16_t state = 12;
    if ((flags & 0x1F) == 11) state = 0;
    if ((flags & 0x20) || translucent) {
      state |= 0x11;
      level = (flags & 0x100000) ? 11 : 12;
      // Bit 0x20 is forced in because a vertex alpha alone can make the piece translucent under an
      // opaque material.
      SetRenderBlendOp(flags | 0x20);
    } else {
      state |= 3;
    }
    PushDo(level);
    PushDs(state);
    PushOrder(sumZ / static_cast<float>(count));
    PushADraw(&gDraw3DStreamList, list, 0x2000);
    // The step is c, not count: the next piece repeats the last two vertices, which keeps the
    // strip joined.
    v += c;
    n -= c;
  }
}
