#pragma once
// What the device hands its back ends: gathered vertices in one float form,
// the pixel state in force, textures already decoded, and the frame's
// operations. The device keeps the console's state; a back end only draws.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/gfx/Gfx.h"

namespace host::gfx {

// One vertex as the back ends take it, whatever its form in the stream.
struct Vertex {
  float pos[3] = {0, 0, 0};
  float nrm[3] = {0, 0, 1};
  uint8_t clr[2][4] = {{255, 255, 255, 255}, {255, 255, 255, 255}};
  float tex[2][2] = {{0, 0}, {0, 0}};
};

// GL-level primitives (quads are already split into triangles).
enum class Prim { Triangles, TriangleStrip, TriangleFan, Lines, LineStrip, Points };

struct PixelState {
  bool zEnable = true;
  uint8_t zFunc = kLequal;
  bool zUpdate = true;
  bool zBeforeTex = true;
  float zScale = 1.0f, zOffset = 0.0f;
  uint8_t alphaComp[2] = {kAlways, kAlways};
  uint8_t alphaRef[2] = {0, 0};
  uint8_t alphaOp = kAopAnd;
  uint8_t blendMode = kBlendNone, blendSrc = kBlOne, blendDst = kBlZero, logicOp = 3;
  uint8_t cull = kCullBack;
  bool colorUpdate = true, alphaUpdate = true;
  bool dstAlphaEnable = false;
  uint8_t dstAlpha = 0;
  bool dither = true;
  float viewport[6] = {0, 0, 640, 480, 0, 1};  // x, y, w, h, near, far (top-left origin)
  long scissor[4] = {0, 0, 640, 480};
  Rgba8 matColor = {255, 255, 255, 255};
  bool operator==(const PixelState&) const = default;
};

struct ChanCtrl {
  bool lighting = false;
  uint8_t ambSrc = kSrcReg, matSrc = kSrcVtx;
  uint8_t lightMask = 0;
  uint8_t diffFn = kDfClamp, attnFn = kAfNone;
  bool operator==(const ChanCtrl&) const = default;
};

struct TexGen {
  uint8_t src = kTgTex0;
  uint32_t mtx = kIdentityMtx;
  bool operator==(const TexGen&) const = default;
};

struct TevStage {
  uint8_t coord = 0, map = 0, chan = kColor0A0;
  uint8_t colorIn[4] = {kCcZero, kCcRasC, kCcTexC, kCcZero};
  uint8_t alphaIn[4] = {kCaZero, kCaRasA, kCaTexA, kCaZero};
  uint8_t colorOp = kTevAdd, colorBias = kTbZero, colorScale = kTs1, colorReg = kTevPrev;
  uint8_t alphaOp = kTevAdd, alphaBias = kTbZero, alphaScale = kTs1, alphaReg = kTevPrev;
  bool colorClamp = true, alphaClamp = true;
  bool operator==(const TevStage&) const = default;
};

// How a fragment's colour is made: the channels (index 0 colour 0, 1 alpha 0,
// 2 colour 1, 3 alpha 1), the lights they use, the generators, the stages
// and the fog. The device's start state modulates the vertex colour (or the
// material register) by texture 0.
struct Combiner {
  uint8_t numChans = 1;
  ChanCtrl chans[4];
  Rgba8 amb[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
  Rgba8 mat[2] = {{255, 255, 255, 255}, {255, 255, 255, 255}};
  LightObj lights[kNbLights];
  uint8_t numTexGens = 1;
  TexGen texGens[kNbTexGens];
  uint8_t numStages = 1;
  TevStage stages[kNbTevStages];
  Rgba8 regs[4] = {{0, 0, 0, 0}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
  uint8_t fogType = kFogNone;
  float fogStart = 0, fogEnd = 0, fogNear = 0, fogFar = 0;
  Rgba8 fogColor{0, 0, 0, 0};
  // Range adjustment: the fog reads the distance across the view (in the
  // horizontal plane of the eye) instead of the depth alone, so that it does
  // not thin towards the screen's sides. The centre column is the
  // viewport's, where the projection's axis falls.
  bool fogRangeAdj = false;
  // A video picture from three planes in maps 0 to 2 (Device::SetYuvCombine).
  bool yuv = false;

  bool operator==(const Combiner&) const = default;
};

struct DrawCall {
  Prim prim = Prim::Triangles;
  const Vertex* vertices = nullptr;
  std::size_t count = 0;
  bool hasColor = false;   // colour 0 came with the vertices
  bool hasTex = false;     // texture coordinate 0 came with the vertices
  bool hasNormal = false;  // normals came with the vertices
  bool hasTex1 = false;    // texture coordinate 1 came with the vertices
  TexId texture = 0;       // bound to unit 0
  TexId textures[8] = {};  // bound to each unit (0 when none)
  const PixelState* state = nullptr;
  const Combiner* combiner = nullptr;
  const float* projection = nullptr;  // 4×4 row-major, column vectors
  const float* posMtx = nullptr;      // 3×4 row-major
  const float* nrmMtx = nullptr;      // 3×3 row-major
  // The matrix memory (kMtxRows rows of four), for the generators' matrices.
  const float* mtxMemory = nullptr;
  bool orthographic = false;
  // At or above 0: the same vertices stand in the back end's kept store from
  // this index (Backend::Keep), and may be drawn from there.
  long long kept = -1;
};

// A decoded texture: RGBA8 texels, DXT1 blocks, one byte a texel read in
// every component (I8), or one 8-bit plane read as an intensity with alpha 1
// (Device::CreatePlane).
struct TexUpload {
  long width = 0, height = 0;
  bool dxt1 = false;
  bool intensity = false;
  bool plane = false;
  const uint8_t* data = nullptr;
  std::size_t bytes = 0;
  uint8_t wrapS = kRepeat, wrapT = kRepeat, minFilter = kLinear, magFilter = kLinear;
  uint8_t format = 0;  // the console's format it came from, for the record
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::string Describe() const = 0;
  virtual bool HasS3tc() const = 0;
  // Takes a line of the call log (only asked for when Records()).
  virtual bool Records() const { return false; }
  virtual void Note(const std::string&) {}

  virtual void Draw(const DrawCall& call) = 0;
  // Stores vertices that later draws will use again as they are (a display
  // list gathered once) and answers the index of the first in the store, or
  // -1 when this back end keeps none or its store is full.
  virtual long long Keep(const Vertex*, std::size_t) { return -1; }
  // Lets go of every vertex kept (the device keeps its lists anew).
  virtual void ForgetKept() {}
  virtual TexId CreateTexture(const TexUpload& t) = 0;
  // Replaces the texels of a texture of the same size and kind; false when it
  // cannot (the device then makes a new one).
  virtual bool UpdateTexture(TexId, const TexUpload&) { return false; }
  virtual void DeleteTexture(TexId id) = 0;
  virtual void Clear(Rgba8 color, uint32_t depth24, const long* rect) = 0;
  virtual void CopyDisp() = 0;
  virtual void Present() = 0;
  virtual void SetSwapInterval(int) {}
  // The displayed frame, RGBA8, first row at the top.
  virtual void ReadFrame(std::vector<uint8_t>& rgba) = 0;
  // A rectangle of the frame being drawn, top-left origin, rows from the top.
  virtual void ReadDrawn(long x, long y, long w, long h, uint8_t* rgba) = 0;
  // half: a w / 2 by h / 2 texture of 2 x 2 box means.
  virtual TexId CopyToTexture(long x, long y, long w, long h, TexId reuse, bool half) = 0;
  virtual void Flush() = 0;
  virtual void Finish() = 0;
  virtual void BeginQuery(uint32_t slot) = 0;
  virtual void EndQuery() = 0;
  virtual uint32_t QueryResult(uint32_t slot) = 0;
};

// Sees what the device sends its back end, in order: benchmarks replay a
// frame from it. While one watches, every draw carries its vertices.
class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  virtual void Drawn(const DrawCall&) {}
  virtual void Cleared(Rgba8, uint32_t /*depth24*/, const long* /*rect*/) {}
  virtual void Copied(long /*x*/, long /*y*/, long /*w*/, long /*h*/, bool /*half*/, TexId) {}
  virtual void Shown() {}
};

// The GL back end; null with the reason in error when no context can be made.
std::unique_ptr<Backend> OpenGlBackend(Kind kind, long width, long height, const std::string& title,
                                       std::string* error);

}  // namespace host::gfx
