#pragma once
// The graphics device: our stand-in for the console's graphics processor.
// The engine describes vertices, textures, display lists and pixel state in
// the console's terms (the enumeration values below are those its callers
// pass); the device interprets them and draws through a back end: OpenGL 3.3
// core (EGL off-screen or an SDL2 window) or a recording one for tests.
//
// Byte order: display lists and the direct vertex data written with Begin are
// the console's big-endian byte streams (lists also come from the disc);
// vertex arrays set with SetArray are host memory in native order, as the
// engine fills them. Tiled texture data is the console's big-endian form.
//
// Orientation: viewports and scissors have their origin at the top left of
// the frame, y down; a triangle whose corners run clockwise on the screen is
// front-facing. Depth leaves the projection in [-1, 0] (near to far) as on
// the console and is stored in [0, 1].
//
// Main thread only. One device is current at a time (the one last opened and
// not yet destroyed); the engine reaches it with Current().
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host::gfx {

class Backend;
class RecordingBackend;
class FrameObserver;
struct Combiner;

// Primitives; the low three bits of a display-list command carry the format.
enum Primitive : uint8_t {
  kQuads = 0x80,
  kTriangles = 0x90,
  kTriangleStrip = 0x98,
  kTriangleFan = 0xA0,
  kLines = 0xA8,
  kLineStrip = 0xB0,
  kPoints = 0xB8,
};

// Vertex attributes, in the order their data follows in a vertex.
enum Attr : uint8_t { kPos = 9, kNrm = 10, kClr0 = 11, kClr1 = 12, kTex0 = 13, kTex1 = 14 };
constexpr int kNbAttrs = 6;
constexpr int kNbVtxFormats = 8;

// How an attribute reaches a vertex.
enum AttrKind : uint8_t { kNone = 0, kDirect = 1, kIndex8 = 2, kIndex16 = 3 };

// Component counts: positions XY 0 or XYZ 1; normals XYZ 0; colours RGB 0 or
// RGBA 1; texture coordinates S 0 or ST 1.
enum CompCount : uint8_t { kPosXY = 0, kPosXYZ = 1, kNrmXYZ = 0, kClrRGB = 0, kClrRGBA = 1, kTexS = 0, kTexST = 1 };
// Component types of positions, normals and texture coordinates.
enum CompType : uint8_t { kU8 = 0, kS8 = 1, kU16 = 2, kS16 = 3, kF32 = 4 };
// Component types of colours.
enum ColorType : uint8_t { kRGB565 = 0, kRGB8 = 1, kRGBX8 = 2, kRGBA4 = 3, kRGBA6 = 4, kRGBA8 = 5 };

enum Compare : uint8_t { kNever = 0, kLess = 1, kEqual = 2, kLequal = 3, kGreater = 4, kNequal = 5, kGequal = 6, kAlways = 7 };
enum AlphaOp : uint8_t { kAopAnd = 0, kAopOr = 1, kAopXor = 2, kAopXnor = 3 };
enum BlendMode : uint8_t { kBlendNone = 0, kBlend = 1, kBlendLogic = 2, kBlendSubtract = 3 };
// Blend factors; 2 and 3 are the other side's colour (destination colour for
// the source factor, source colour for the destination factor).
enum BlendFactor : uint8_t {
  kBlZero = 0, kBlOne = 1, kBlOtherClr = 2, kBlInvOtherClr = 3,
  kBlSrcAlpha = 4, kBlInvSrcAlpha = 5, kBlDstAlpha = 6, kBlInvDstAlpha = 7,
};
// Logic operations 0 (clear) to 15 (set), in the usual order (3 is copy).
enum Cull : uint8_t { kCullNone = 0, kCullFront = 1, kCullBack = 2, kCullAll = 3 };

// Texture formats.
enum TexFormat : uint8_t { kTexI8 = 1, kTexRGB565 = 4, kTexRGB5A3 = 5, kTexRGBA8 = 6, kTexC4 = 8, kTexC8 = 9, kTexCMPR = 14 };
// Palette entry layouts: the console's 16-bit forms, and 4-byte R, G, B, A.
enum TlutFormat : uint8_t { kTlutIA8 = 0, kTlutRGB565 = 1, kTlutRGB5A3 = 2, kTlutRGBA8 = 3 };
enum Wrap : uint8_t { kClamp = 0, kRepeat = 1, kMirror = 2 };
enum Filter : uint8_t { kNear = 0, kLinear = 1 };

// Matrix memory: position and texture matrices by row index (a 3×4 matrix
// takes three rows: 0, 3, … 27 for positions, 30, 33, … 57 for textures);
// index 60 is the identity and cannot be loaded.
constexpr uint32_t kIdentityMtx = 60;
constexpr uint32_t kMtxRows = 64;

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba8&) const = default;
};

// A texture as the console describes it over pixel memory. The palette (for
// C4 and C8) belongs to the texture: each is decoded with its own.
struct TexDesc {
  const void* data = nullptr;
  std::size_t bytes = 0;  // what data holds; a texture needing more is refused
  uint16_t width = 0, height = 0;
  uint8_t format = kTexRGBA8;
  uint8_t wrapS = kRepeat, wrapT = kRepeat;
  uint8_t minFilter = kLinear, magFilter = kLinear;
  const void* tlut = nullptr;
  std::size_t tlutBytes = 0;
  uint8_t tlutFormat = kTlutRGB5A3;
  uint16_t tlutEntries = 0;
};

// Colour channels: the two rasterised colours with their alphas. A stage
// that reads no channel names kColorNull.
enum Channel : uint8_t { kColor0 = 0, kColor1 = 1, kAlpha0 = 2, kAlpha1 = 3, kColor0A0 = 4, kColor1A1 = 5, kColorNull = 0xFF };
// Where a channel's ambient and material colours come from.
enum ChanSrc : uint8_t { kSrcReg = 0, kSrcVtx = 1 };
enum DiffuseFn : uint8_t { kDfNone = 0, kDfSign = 1, kDfClamp = 2 };
enum AttnFn : uint8_t { kAfSpec = 0, kAfSpot = 1, kAfNone = 2 };
constexpr int kNbLights = 8;  // lights are named by their bit: 1, 2, 4, … 128

// Texture-coordinate sources of a generator: the vertex's coordinate 0 or 1
// (source 12, the first generated coordinate, reads coordinate 0 too).
enum TexGenSrc : uint8_t { kTgTex0 = 4, kTgTex1 = 5, kTgTexCoord0 = 12 };
constexpr int kNbTexGens = 8;
constexpr uint8_t kTexNull = 0xFF;  // no coordinate, no texture map

// Texture-environment stages: out = d ± ((1 − c)·a + c·b), then bias, scale
// and clamp, into a register. Colour inputs:
enum TevColorArg : uint8_t {
  kCcCPrev = 0, kCcAPrev = 1, kCcC0 = 2, kCcA0 = 3, kCcC1 = 4, kCcA1 = 5, kCcC2 = 6, kCcA2 = 7,
  kCcTexC = 8, kCcTexA = 9, kCcRasC = 10, kCcRasA = 11, kCcOne = 12, kCcHalf = 13, kCcKonst = 14, kCcZero = 15,
};
// Alpha inputs:
enum TevAlphaArg : uint8_t {
  kCaAPrev = 0, kCaA0 = 1, kCaA1 = 2, kCaA2 = 3, kCaTexA = 4, kCaRasA = 5, kCaKonst = 6, kCaZero = 7,
};
enum TevOp : uint8_t { kTevAdd = 0, kTevSub = 1 };
enum TevBias : uint8_t { kTbZero = 0, kTbAddHalf = 1, kTbSubHalf = 2 };
enum TevScale : uint8_t { kTs1 = 0, kTs2 = 1, kTs4 = 2, kTsHalf = 3 };
// Registers: the previous result and the three colour registers C0 to C2.
enum TevReg : uint8_t { kTevPrev = 0, kTevReg0 = 1, kTevReg1 = 2, kTevReg2 = 3 };
constexpr int kNbTevStages = 16;

// Fog types (start and end are eye distances, near and far the projection's).
enum FogType : uint8_t { kFogNone = 0, kFogPerspLin = 2, kFogPerspExp = 4, kFogPerspExp2 = 5 };

// Spot and distance attenuation shapes of InitLightSpot and InitLightDistAttn.
enum SpotFn : uint8_t { kSpOff = 0, kSpFlat = 1, kSpCos = 2, kSpCos2 = 3, kSpSharp = 4, kSpRing1 = 5, kSpRing2 = 6 };
enum DistAttnFn : uint8_t { kDaOff = 0, kDaGentle = 1, kDaMedium = 2, kDaSteep = 3 };

// A light object: a position and a direction in camera space, a colour, the
// angle attenuation max(0, a0 + a1·cos + a2·cos²) (cos between the light's
// direction and the way to the vertex) over the distance attenuation
// k0 + k1·d + k2·d².
struct LightObj {
  float pos[3] = {0, 0, 0};
  float dir[3] = {0, 0, -1};
  Rgba8 color{255, 255, 255, 255};
  float a[3] = {1, 0, 0};
  float k[3] = {1, 0, 0};
  bool operator==(const LightObj&) const = default;
};
// A spot of half angle cutoff (degrees) in the given shape; a cut-off outside
// (0, 90] or kSpOff lights in every direction. SHARP is 1 − (1 − t)² with t
// rising linearly in the cosine from 0 at the cut-off to 1 on the axis (a
// quick rise near the edge, flat on the axis); outside the cut-off it is 0.
// Every other shape is taken as SHARP.
void InitLightSpot(LightObj& light, float cutoff, uint8_t fn);
// Brightness refBright at distance refDist: STEEP is 1 / (1 + c·d²) with c
// chosen for that point (the quadratic term alone, so the fall steepens with
// distance); GENTLE and MEDIUM use the linear term and an even share of both.
// kDaOff, or a reference outside (0, 1) or a distance not above 0, leaves
// the light unattenuated.
void InitLightDistAttn(LightObj& light, float refDist, float refBright, uint8_t fn);

// Identifies an uploaded texture; 0 is none.
using TexId = uint32_t;

enum class Kind { Headless, Window, Recording };

struct OpenParams {
  Kind kind = Kind::Headless;
  long width = 640;
  long height = 480;
  std::string title = "Kalvu";
};

class Device {
 public:
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  long FrameWidth() const { return width_; }
  long FrameHeight() const { return height_; }
  Kind GetKind() const { return kind_; }
  // Differs for every device opened, so that ids of a closed device's
  // textures are never taken for another's.
  uint64_t Serial() const { return serial_; }
  // The recording back end of a recording device, null otherwise.
  RecordingBackend* Recording() const;
  // The GL renderer's name and version, for the start-up report.
  std::string Describe() const;
  // Whether block-compressed textures go to the processor as they are.
  bool HasS3tc() const;

  // Frame.
  void SetViewport(float x, float y, float w, float h, float nearZ, float farZ);
  void SetScissor(long x, long y, long w, long h);
  void SetCopyClear(Rgba8 color, uint32_t depth24);
  // Clears the frame being drawn to the copy-clear colour and depth.
  void ClearFrame();
  // Copies the frame being drawn to the displayed frame, then clears it when
  // asked. ReadFrameRow reads the displayed frame.
  void CopyDisp(bool clear);
  // Shows the displayed frame in the window (nothing off-screen).
  void Present();
  // Row y (0 at the top) of the displayed frame as blue, green, red bytes.
  void ReadFrameRow(long y, uint8_t* bgr);
  // A rectangle of the frame being drawn (colour and alpha), R, G, B, A, rows
  // from the top; valid after DrawDone. False when it leaves the frame.
  bool ReadPixels(long x, long y, long w, long h, uint8_t* rgba);
  // Copies a rectangle of the frame being drawn into a texture of that size
  // (RGBA8, first row at the top), reusing reuse when it has that size and
  // deleting it when it has not; clears the rectangle when asked. Returns
  // the texture, which takes reuse's place. A half copy is
  // w / 2 by h / 2 texels, each the mean of a 2 x 2 box of pixels.
  TexId CopyFrameToTexture(long x, long y, long w, long h, TexId reuse, bool clear, bool half = false);
  void Flush();
  // Returns once everything sent is drawn.
  void DrawDone();

  // Pixel state; each takes effect for the primitives drawn after it.
  void SetZMode(bool enable, uint8_t func, bool update);
  void SetZCompLoc(bool beforeTexture);
  void SetZScaleOffset(float scale, float offset);
  void SetAlphaCompare(uint8_t comp0, uint8_t ref0, uint8_t op, uint8_t comp1, uint8_t ref1);
  void SetBlendMode(uint8_t mode, uint8_t src, uint8_t dst, uint8_t logicOp);
  void SetCullMode(uint8_t cull);
  void SetColorUpdate(bool on);
  void SetAlphaUpdate(bool on);
  void SetDstAlpha(bool enable, uint8_t alpha);
  void SetDither(bool on);
  void SetClipMode(bool on);
  // The colour of primitives that carry no colour attribute.
  void SetChanMatColor(Rgba8 color);
  // The combiner: colour channels and lights, texture-coordinate generators,
  // texture-environment stages and fog. A channel that takes its colour from
  // the vertex of a primitive without colours takes its material register;
  // a stage whose texture is not bound or whose coordinate the vertices lack
  // reads white.
  void SetNumChans(uint8_t n);
  void SetChanCtrl(uint8_t chan, bool lighting, uint8_t ambSrc, uint8_t matSrc, uint8_t lightMask, uint8_t diffFn,
                   uint8_t attnFn);
  void SetChanAmbColor(uint8_t chan, Rgba8 color);
  void SetChanMatColor(uint8_t chan, Rgba8 color);
  // lightBit is one of 1, 2, 4, … 128.
  void LoadLight(const LightObj& light, uint8_t lightBit);
  void SetNumTexGens(uint8_t n);
  // Coordinate coord from src through the matrix at row index mtx (60: none).
  void SetTexCoordGen(uint8_t coord, uint8_t src, uint32_t mtx);
  void SetNumTevStages(uint8_t n);
  void SetTevOrder(uint8_t stage, uint8_t coord, uint8_t map, uint8_t chan);
  void SetTevColorIn(uint8_t stage, uint8_t a, uint8_t b, uint8_t c, uint8_t d);
  void SetTevAlphaIn(uint8_t stage, uint8_t a, uint8_t b, uint8_t c, uint8_t d);
  void SetTevColorOp(uint8_t stage, uint8_t op, uint8_t bias, uint8_t scale, bool clamp, uint8_t reg);
  void SetTevAlphaOp(uint8_t stage, uint8_t op, uint8_t bias, uint8_t scale, bool clamp, uint8_t reg);
  void SetTevColor(uint8_t reg, Rgba8 color);
  // While on, what is drawn is a video picture: maps 0, 1 and 2 hold its
  // luminance and its two chrominance planes (BT.601, video range), turned
  // into RGB and multiplied by the rasterised colour 0 doubled (so that 128
  // shows the picture as it is); alpha is that colour's. The console's video
  // library set this up in texture-environment stages; one program stands in
  // for them here. The stages set before are kept for when it goes off.
  void SetYuvCombine(bool on);
  void SetFog(uint8_t type, float start, float end, float nearZ, float farZ, Rgba8 color);
  // The horizontal range correction of the fog; recorded, the fog here is
  // computed from the eye depth alone.
  void SetFogRangeAdj(bool enable, uint16_t center);
  // The frame format: recorded only (the frame is always RGBA8 with depth 24).
  void SetPixelFmt(uint8_t pixelFmt, uint8_t zFmt);
  // How many retraces a shown frame waits for in a window (0: none).
  void SetSwapInterval(int interval);

  // Matrices. Position matrices are 3×4 (rows of x, y, z outputs, column
  // vectors), normal matrices 3×3, texture matrices 3×4 or 2×4.
  void LoadPosMtx(const float m[3][4], uint32_t index);
  void LoadNrmMtx(const float m[3][3], uint32_t index);
  void LoadTexMtx(const float* m, uint32_t index, bool rows3);
  void SetCurrentMtx(uint32_t index);
  // A 4×4 projection (row-major, column vectors).
  void SetProjection(const float m[4][4], bool orthographic);

  // Vertex description.
  void ClearVtxDesc();
  void SetVtxDesc(uint8_t attr, uint8_t kind);
  void SetVtxAttrFmt(uint8_t format, uint8_t attr, uint8_t count, uint8_t type, uint8_t frac);
  // An indexed attribute's array: bytes is what the array holds.
  void SetArray(uint8_t attr, const void* base, uint32_t stride, std::size_t bytes);
  void InvalidateVtxCache();

  // Immediate primitives: Begin, then count vertices' attributes written in
  // the declared order, then End. While a display list is being recorded the
  // primitive goes into it instead of being drawn.
  void Begin(uint8_t primitive, uint8_t format, uint16_t count);
  void WriteU8(uint8_t v);
  void WriteS8(int8_t v) { WriteU8(static_cast<uint8_t>(v)); }
  void WriteU16(uint16_t v);
  void WriteS16(int16_t v) { WriteU16(static_cast<uint16_t>(v)); }
  void WriteU32(uint32_t v);
  void WriteF32(float v);
  void Position3f(float x, float y, float z) { WriteF32(x), WriteF32(y), WriteF32(z); }
  void Normal3f(float x, float y, float z) { Position3f(x, y, z); }
  void Color4u8(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { WriteU8(r), WriteU8(g), WriteU8(b), WriteU8(a); }
  void TexCoord2f(float s, float t) { WriteF32(s), WriteF32(t); }
  void Index8(uint8_t i) { WriteU8(i); }
  void Index16(uint16_t i) { WriteU16(i); }
  void End();

  // Display lists: recording into a caller's buffer (32-byte aligned) and
  // replaying. EndDisplayList pads with zeros to a multiple of 32 bytes and
  // returns the size, or 0 when the list did not fit (reported; overflow is
  // set when given). A replayed
  // list is checked command by command: an unknown command, a count past the
  // list's end or an index past its array drops the rest of the list with one
  // report.
  void BeginDisplayList(void* buffer, std::size_t size);
  std::size_t EndDisplayList(bool* overflow = nullptr);
  void CallDisplayList(const void* list, std::size_t size);

  // Textures: CreateTexture decodes and uploads (0, reported, when the
  // description is refused); the palette calls only record what was bound.
  TexId CreateTexture(const TexDesc& desc);
  // A plane of 8-bit texels in rows, first row at the top (a video picture's
  // luminance or chrominance), read as an intensity texture: each colour
  // component the texel, alpha 1; clamped, linear. Reuses reuse when it is a
  // plane of that size. 0 (reported) when refused.
  TexId CreatePlane(const uint8_t* texels, long width, long height, TexId reuse);
  void BindTexture(TexId id, uint8_t unit);
  void DeleteTexture(TexId id);
  void LoadTlut(uint8_t slot, uint16_t entries);

  // The combiner state in force, as the back ends draw with it.
  const Combiner& GetCombiner() const;

  // Visible-pixel count: the samples that passed the depth test between Begin
  // and End, valid after DrawDone.
  void BeginVisibleCount(uint32_t slot);
  void EndVisibleCount();
  uint32_t ReadVisibleCount(uint32_t slot);
  // Draws sent so far and state calls made (every Set… call), for benchmarks.
  void GetCounts(uint64_t& draws, uint64_t& stateCalls) const;
  // For benchmarks that replay a frame: a watcher of what goes to the back
  // end (null for none); and, while timing is on, the processor time this
  // thread spent inside the back end's calls (the driver's share of a frame).
  void SetObserver(FrameObserver* observer);
  void SetBackendTiming(bool on);
  double BackendSeconds() const;

 private:
  friend std::unique_ptr<Device> Open(const OpenParams&, std::string*);
  Device(Kind kind, long width, long height, std::unique_ptr<Backend> backend);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Kind kind_;
  long width_, height_;
  uint64_t serial_;
};

// Opens a device of the given kind; null, with the reason in error, when it
// cannot (no GL context, no display).
std::unique_ptr<Device> Open(const OpenParams& params, std::string* error);

// The device last opened and still alive, or null.
Device* Current();

// Where the device reports faults of the data it is given (bad display lists,
// refused textures); stderr when none is set.
void SetReporter(void (*report)(const char* message));

// The kind that the program's renderer opens: Recording while a test has set
// it, else Headless for --headless and Window otherwise.
void SetProgramKind(const Kind* kind);
Kind ProgramKind();

}  // namespace host::gfx
