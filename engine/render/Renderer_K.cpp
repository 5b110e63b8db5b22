/*
 * Holds the platform-independent part of the renderer: console commands, viewport layout, the
 * frame's drawing order, the statistics overlay, frame pacing, screen shots and text. Draw goes
 * through the split viewports first and the overlay last, making each one active before it draws;
 * the active viewport's sizes and centre are kept for GetRendererParams and text projection. Init
 * gives the overlay its size, and InitViewport must follow to lay out the split viewports. The
 * core and the handle manager reach the renderer through hooks set in the constructor, which look
 * up gCore->MainRdr at each call.
 */
#include "engine/render/Renderer_K.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/HandleManager_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/core/RendererLink_K.h"
#include "engine/render/Bitmap_K.h"
#include "engine/render/RendererServices_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/VertexBuffer_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/LightData_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/World_K.h"
#include "host/os/Options.h"

// InitViewport compares this with 16/9 exactly, which works because SwitchScreen stores the very
// same expression.
float Renderer_K::ScreenRatio = 4.0f / 3.0f;
float Renderer_K::PixelRatio = 1.0f;
const float Renderer_K::Renderer_KDefaultNear = 0.05f;
float Renderer_K::Renderer_KCurrentNear = 0.05f;
const Color PureWhiteness(1.0f, 1.0f, 1.0f, 1.0f);

namespace {

constexpr uint32_t kProgramFps = 0x10;             // frame rate and statistics
constexpr uint32_t kProgramIngameConsole = 0x800;  // the console's text over the frame
constexpr uint32_t kTwoFrames = 0x8000;            // the game runs at half the video rate
// Node flag bit that lets GetSpecialVisionColor hand out its colours.
constexpr uint32_t kNodeSpecialVision = 0x20000000;
// Console flag bit that turns the in-game console text from grey to dark red.
constexpr unsigned long kConsoleRed = 0x20;

ConsoleSink_K& Cons() { return ConsoleSink_K::Get(); }
Renderer_K* Rdr() { return gCore->MainRdr; }

// A line of exactly one number after the command.
bool OneNumber() { return Cons().GetNbParam() == 2 && Cons().IsParamFloat(1); }
// The fraction is cut off toward zero: 2.9 gives 2 and -0.5 gives 0.
long IntParam(int i) { return static_cast<long>(Cons().GetParamFloat(i)); }
// Compared while still signed, so that -1 becomes 0 and not a huge unsigned value.
uint32_t ClampParam(long v, long hi) { return static_cast<uint32_t>(v < 0 ? 0 : (v > hi ? hi : v)); }

// A negative number turns into a huge unsigned one, which InitViewport ignores along with every
// other split it does not know.
bool SetSplitType() {
  if (OneNumber() && Rdr()) Rdr()->InitViewport(static_cast<unsigned long>(IntParam(1)));
  return true;
}

// The command word counts as parameter 0, so a name and a viewport number make three parameters.
// The world is looked up first, and an unknown name is reported before the index is checked.
bool SetWorldToSplit() {
  ConsoleSink_K& c = Cons();
  if (c.GetNbParam() != 3 || !c.IsParamFloat(2) || !Rdr() || !gCore->ClassMgr) return true;
  const BaseObject_KHdl world = gCore->ClassMgr->GetObjectByName(Name_K(c.GetParamStr(1)));
  if (!gCore->ClassMgr->GetPtr(world)) {
    ConsoleSink_K::PrintErrorString(0, "SetWorldToSplit: no object is named %s", c.GetParamStr(1));
    return true;
  }
  const long n = IntParam(2);
  if (n >= 0 && n < Rdr()->GetNbViewport()) Rdr()->SetWorldToVp(n, world);
  return true;
}

bool SetLodRender() {
  if (OneNumber() && Rdr()) {
    const long n = IntParam(1);
    // Values outside 1 to 8 are ignored, not clamped as the lighting and filtering commands do.
    if (n >= 1 && n <= 8) Rdr()->SetLodPatchMax(n);
  }
  return true;
}

bool SetLightingTypeCommand() {
  if (!OneNumber() || !Rdr()) return false;
  // Out-of-range numbers are pulled to the nearest end: 9 becomes 4 and -3 becomes 0.
  Rdr()->SetLightingType(ClampParam(IntParam(1), 4));
  return true;
}

bool SetLodTextureCommand() {
  if (!OneNumber() || !Rdr()) return false;
  Rdr()->SetLodTexture(static_cast<uint32_t>(IntParam(1)));
  return true;
}

bool SetMaxAnisotropyCommand() {
  if (!OneNumber() || !Rdr()) return false;
  Rdr()->SetMaxAnisotropy(static_cast<uint32_t>(IntParam(1)));
  return true;
}

bool SetTextureFilteringCommand() {
  if (!OneNumber() || !Rdr()) return false;
  Rdr()->SetTextureFiltering(ClampParam(IntParam(1), 3));
  return true;
}

bool FitOnObjectCommand() {
  ConsoleSink_K& c = Cons();
  if (c.GetNbParam() < 2 || !Rdr()) return false;
  // The viewport number is optional: anything but exactly two parameters, the second of them a
  // number, falls back to viewport 0.
  const long vp = c.GetNbParam() == 3 && c.IsParamFloat(2) ? IntParam(2) : 0;
  if (vp < 0 || vp >= Rdr()->GetNbViewport()) return false;
  Rdr()->GetViewport(vp)->FitOnObject(Name_K(c.GetParamStr(1)));
  return true;
}

// The debug tools' image display: a TGA of the data base over the screen.
bool DisplayImage() {
  ConsoleSink_K& c = Cons();
  if (c.GetNbParam() < 2 || !Rdr() || !gCore->ClassMgr) return false;
  char path[300];
  // A long name is cut to fit the buffer; the result is still terminated.
  std::snprintf(path, sizeof path, "DB:>%s.TGA", c.GetParamStr(1));
  Bitmap_KHdl image = gCore->ClassMgr->GetResourceObject(path);
  // Checked before the renderer is touched, so a missing image leaves the screen mode as it was.
  if (!image.GetPtr()) return false;
  Rdr()->DisableEffectFlag(Renderer_K::kImageMode);
  Rdr()->DrawImage(image);
  return true;
}

bool MakeAVICommand() {
  ConsoleSink_K& c = Cons();
  // Each number falls back to 30 on its own when it is absent or is not a number.
  const long a = c.GetNbParam() > 1 && c.IsParamFloat(1) ? IntParam(1) : 30;
  const long b = c.GetNbParam() > 2 && c.IsParamFloat(2) ? IntParam(2) : 30;
  if (Rdr()) Rdr()->MakeAVI(a, b);
  return true;
}

bool CloseAVICommand() {
  if (Rdr()) Rdr()->CloseAVI();
  return true;
}

bool StartRenderBench() { return true; }

// The core's link to the renderer of the record, whichever it is at the time.
class RecordRendererLink_K final : public RendererLink_K {
 public:
  bool RegisterManip(long index, const BaseObject_KHdl& manip) override {
    Viewport_K* vp = gCore->MainRdr ? gCore->MainRdr->GetViewport(index) : nullptr;
    if (!vp) return false;
    vp->RegisterManip(ManipulatorDraw_KHdl(manip));
    return true;
  }
  bool UnregisterManip(long index, const BaseObject_KHdl& manip) override {
    Viewport_K* vp = gCore->MainRdr ? gCore->MainRdr->GetViewport(index) : nullptr;
    if (!vp) return false;
    vp->UnregisterManip(ManipulatorDraw_KHdl(manip));
    return true;
  }
  const Viewport_K* GetViewport(const DrawInfo_K& info) const override { return info.viewport; }
  // Callers get 640 while there is no renderer or its size is not set yet, so they can divide by
  // the width.
  float GetFrameWidth() const override {
    const Renderer_K* r = gCore->MainRdr;
    return r && r->width > 0 ? static_cast<float>(r->width) : 640.0f;
  }
  // Returns the setting that was in force before, so that a caller can put it back later.
  // WaitForRetrace reads this flag on each frame.
  bool SetVSync(bool on) override {
    Renderer_K* r = gCore->MainRdr;
    if (!r) return false;
    const bool was = (r->flags & Renderer_K::kVSync) != 0;
    if (on)
      r->flags |= Renderer_K::kVSync;
    else
      r->flags &= ~Renderer_K::kVSync;
    return was;
  }
};

// Static, because the constructor hands out its address and the link must remain valid after that
// call.
RecordRendererLink_K rendererLink;

constexpr const char* kNoComment = "No Comment";

}  // namespace

Renderer_K::Renderer_K() {
  // The hooks capture nothing and read gCore->MainRdr when they run. They therefore act on the
  // current renderer, or do nothing when there is none, instead of holding on to this object.
  RendererLink_K::Install(&rendererLink);
  HandleManager_K::SetStage(HandleManager_K::kMarkRenderer, [] {
    if (gCore->MainRdr) gCore->MainRdr->MarkHandles();
  });
  HandleManager_K::SetStage(HandleManager_K::kShrinkRenderer, [] {
    if (gCore->MainRdr) gCore->MainRdr->Minimize();
  });
  HandleManager_K::SetStage(HandleManager_K::kCleanRenderer, [] {
    if (gCore->MainRdr) gCore->MainRdr->CleanAllDatas();
  });
  RegisterCommands();
  // Image mode is kept out of the direct store and switched on through EnableEffectFlag on the
  // next line.
  flags = kDefaultEffects & ~kImageMode;
  EnableEffectFlag(kImageMode);
  SetDOF_Depth(34.0f);
  // Sixteen octaves of halving weight (1, 0.5, 0.25 and so on) add up to just under 2, so the
  // table stays within -2 to 2. At frequency 1 the whole coordinates land on lattice points in
  // every octave.
  noise_.Generate(0.5f, 1.0f, 16);
}

Renderer_K::~Renderer_K() = default;

void Renderer_K::RegisterCommands() {
  ConsoleSink_K& c = ConsoleSink_K::Get();
  c.AddCommand("SetSplitType", SetSplitType, kNoComment);
  c.AddCommand("SetWorldToSplit", SetWorldToSplit, kNoComment);
  c.AddCommand("SetLodRender", SetLodRender, kNoComment);
  c.AddCommand("SetLIghtingType", SetLightingTypeCommand, " [Pixel=0 Vertex=1]");
  c.AddCommand("SetLodTexture", SetLodTextureCommand, "[Max=0,Min=max(level-1)]");
  c.AddCommand("SetMaxAnisotropy", SetMaxAnisotropyCommand, "[Min=1,Max=caps]");
  c.AddCommand("SetTExtureFiltering", SetTextureFilteringCommand, "[Bilinear=0,Trilinear=1,Anisotropic=2]");
  c.AddCommand("FitOnObject", FitOnObjectCommand, " [ObjectName] [VpId=0]");
  c.AddCommand("DisplayImage", DisplayImage, " [DB ImageName]");
  c.AddCommand("MakeAVI", MakeAVICommand, "FrameBuffer - Fps");
  c.AddCommand("CloseAVI", CloseAVICommand, kNoComment);
  c.AddCommand("StartRenderBench", StartRenderBench, kNoComment);
}

// ------------------------------------------------------------------ frame

bool Renderer_K::Init(long w, long h) {
  // Sizes the overlay only; the split viewports still need InitViewport, which works from the
  // width and height stored here.
  SetSize(w, h);
  SwitchScreen(SCREEN_4_3);
  return true;
}

// The renderer owns the buffers it created. Each is released before it is deleted, and the lists
// are emptied so that no dead pointer remains; passing one of these buffers to a delete method
// afterwards would raise the unknown-buffer exception.
void Renderer_K::Shut() {
  for (long i = 0; i < vertexBuffers_.GetSize(); ++i) {
    vertexBuffers_[i]->Release();
    delete vertexBuffers_[i];
  }
  for (long i = 0; i < indexBuffers_.GetSize(); ++i) {
    indexBuffers_[i]->Release();
    delete indexBuffers_[i];
  }
  vertexBuffers_.Flush();
  indexBuffers_.Flush();
}

// Forgets the material and textures of the previous frame, so that none of them is taken for still
// active.
void Renderer_K::BeginRender() {
  currentMaterial_ = nullptr;
  for (Bitmap_K*& t : activeTextures_) t = nullptr;
}

void Renderer_K::EndRender(float dt) {
  FlushActiveViewport();
  // A zero step still flushes the active viewport above, but the worlds get no EndDraw for it.
  if (dt == 0.0f) return;
  const long n = nbViewports < kSplitViewports ? nbViewports : kSplitViewports;
  for (long i = 0; i < n; ++i)
    if (World_K* w = World_KHdl(viewports[i].GetWorld()).GetPtr()) w->EndDraw();
}

// The overlay comes after the split viewports so that it lies over them, and the permanentDraw
// hook, when set, comes last of all.
void Renderer_K::Draw(float dt) {
  const long n = nbViewports < kSplitViewports ? nbViewports : kSplitViewports;
  for (long i = 0; i < n; ++i) Draw(i, dt);
  Draw(kOverlayViewport, dt);
  if (permanentDraw) permanentDraw(dt);
}

void Renderer_K::Draw(long index, float dt) {
  Viewport_K* vp = GetViewport(index);
  if (!vp) return;
  // Must precede the drawing: it flushes what the previous viewport left and loads this one's
  // parameters and camera matrix.
  SetActiveViewport(index);
  DrawInfo_K info;
  info.viewportIndex = index;
  info.exclusionBit = -1;
  info.worldWord2 = -1;
  info.rendererByte = drawByte_;
  info.dt = dt;
  info.lodFadeDist = lodFadeDist_;
  info.lodShadowFadeDist = lodShadowFadeDist_;
  info.particlesFadeDist = particlesFadeDist_;
  info.lodDist = lodDist_;
  info.lodPatchMin = static_cast<float>(lodPatchMin_);
  info.lodPatchMax = static_cast<float>(lodPatchMax_);
  info.lodPatchDist = lodPatchDist_;
  vp->Draw(info);
  // The overlay's extras reuse the info block that its viewport has just drawn with.
  if (index == kOverlayViewport) DrawOverlay(info, dt);
}

void Renderer_K::SetActiveViewport(long index) {
  SetCurrentFogColor(Vec3f(0, 0, 0));
  // Flushed while the old index is still stored, so that pending work belongs to the viewport it
  // was made for.
  FlushActiveViewport();
  activeViewport_ = static_cast<int8_t>(index);
  const Viewport_K* vp = GetViewport(index);
  // The index is already switched at this point; with no viewport behind it, the parameters of the
  // earlier one stay.
  if (!vp) return;
  activeParams_[0] = vp->GetHSize();
  activeParams_[1] = vp->GetVSize();
  activeParams_[3] = vp->GetHCenter();
  activeParams_[4] = vp->GetVCenter();
  // Brings the camera's inverse matrix up to date with its node before anything is drawn through
  // it.
  if (Camera_K* cam = vp->GetCameraObject()) cam->UpdateInverseWorldMatrix(Node_KHdl(vp->GetCamera()).GetPtr());
}

Node_K* Renderer_K::GetCurrentCameraNode() {
  const Viewport_K* vp = GetViewport(GetActiveViewport());
  return vp ? Node_KHdl(vp->GetCamera()).GetPtr() : nullptr;
}

// Returns what the last SetActiveViewport stored. That method fills four of the five values; the
// third is not among them.
void Renderer_K::GetRendererParams(float& hSize, float& vSize, float& third, float& hCenter, float& vCenter) {
  hSize = activeParams_[0];
  vSize = activeParams_[1];
  third = activeParams_[2];
  hCenter = activeParams_[3];
  vCenter = activeParams_[4];
}

// ------------------------------------------------------------------ layout

void Renderer_K::SetSize(long w, long h) {
  width = w;
  height = h;
  // The overlay always covers the whole frame. The split viewports keep their old rectangles until
  // InitViewport runs again.
  viewports[kOverlayViewport].SetPosAndSize(0, 0, w, h);
  viewports[kOverlayViewport].SetRenderer(this);
}

void Renderer_K::InitViewport(unsigned long split) {
  const long W = width, H = height;
  // Halves rounded toward minus infinity.
  const long hw = W >= 0 ? W / 2 : -((-W + 1) / 2), hh = H >= 0 ? H / 2 : -((-H + 1) / 2);
  long count = 0;
  switch (split) {
    case 1:
      count = 1;
      viewports[0].SetPosAndSize(0, 0, W, H);
      break;
    case 2:
      count = 2;
      // A wide screen is split side by side, any other one above the other. At a width of 640, hw
      // is 320: the first viewport covers columns 0 to 318 and the second 321 to 639, leaving a
      // two-pixel gap between them.
      if (ScreenRatio == 16.0f / 9.0f) {
        viewports[0].SetPosAndSize(0, 0, hw - 1, H);
        viewports[1].SetPosAndSize(hw + 1, 0, hw - 1, H);
      } else {
        // The same gap, lying across: with a height of 480 the rows are 0 to 238 and 241 to 479.
        viewports[0].SetPosAndSize(0, 0, W, hh - 1);
        viewports[1].SetPosAndSize(0, hh + 1, W, hh - 1);
      }
      break;
    case 3:
    case 4:
      count = static_cast<long>(split);
      // Three and four viewports share the quarter layout; with three, the bottom right quarter is
      // left without a viewport.
      viewports[0].SetPosAndSize(0, 0, hw - 1, hh - 1);
      viewports[1].SetPosAndSize(hw + 1, 0, hw - 1, hh - 1);
      viewports[2].SetPosAndSize(0, hh + 1, hw - 1, hh - 1);
      if (split == 4) viewports[3].SetPosAndSize(hw + 1, hh + 1, hw - 1, hh - 1);
      break;
    default:
      // An unknown split leaves both the count and the rectangles untouched.
      return;
  }
  nbViewports = static_cast<int8_t>(count);
  for (long i = 0; i < count; ++i) viewports[i].SetRenderer(this);
}

void Renderer_K::SetWorldToVp(long index, const BaseObject_KHdl& world) {
  if (Viewport_K* vp = GetViewport(index)) vp->SetWorld(world);
}

long Renderer_K::GetFreq() const { return (gCore->PlatformFlags & PLF_50HZ) ? 50 : 60; }

// Other types keep the current ratio. A two-way split already laid out does not turn by itself; it
// takes the new ratio at the next InitViewport.
void Renderer_K::SwitchScreen(int type) {
  if (type == SCREEN_4_3)
    ScreenRatio = 4.0f / 3.0f;
  else if (type == SCREEN_16_9)
    ScreenRatio = 16.0f / 9.0f;
}

// ------------------------------------------------------------------ settings

void Renderer_K::SetBlankMaterial() {
  Material_K* blank = gCore->SystemDatas ? gCore->SystemDatas->GetDefaultMaterial().GetPtr() : nullptr;
  SetActiveMaterial(blank);
}

// ApplyDirectionalOnVertex scales a light's colour by the first factor and its ambient by the
// second.
void Renderer_K::SetLightFactor(float r, float g, float b) {
  lightFactor_[0] = r;
  lightFactor_[1] = g;
  lightFactor_[2] = b;
}

void Renderer_K::GetLightFactor(float& r, float& g, float& b) {
  r = lightFactor_[0];
  g = lightFactor_[1];
  b = lightFactor_[2];
}

// Leaves both outputs alone for a node without the flag, so the caller must fill them with its
// normal colours first.
void Renderer_K::GetSpecialVisionColor(Vec3f& a, Vec3f& b, const Node_K* node) {
  if (!node || !(node->GetFlag() & kNodeSpecialVision)) return;
  a = specialVision_[2];
  b = specialVision_[3];
}

// The first two serve ApplyDirectionalOnVertex, as ambient and light colour in that order; the
// last two are what GetSpecialVisionColor returns.
void Renderer_K::SetSpecialVisionColor(const Vec3f& a, const Vec3f& b, const Vec3f& c, const Vec3f& d) {
  specialVision_[0] = a;
  specialVision_[1] = b;
  specialVision_[2] = c;
  specialVision_[3] = d;
}

void Renderer_K::SetShadowMapRect(const Vec2f& a, const Vec2f& b, const Vec2f& c) {
  shadowMapRect_[0] = a;
  shadowMapRect_[1] = b;
  shadowMapRect_[2] = c;
}

void Renderer_K::MakeAVI(long, long) {
  EnableEffectFlag(kVideoCapture);
  RendererServices_K::Get().SetDefaultFlags();
  // Done after the program's default flags are set, so that they cannot bring the statistics back
  // into the captured frames.
  gCore->ProgramFlags &= ~kProgramFps;
}

// Only the capture flag is dropped; the program flags changed by MakeAVI are not restored.
void Renderer_K::CloseAVI() { DisableEffectFlag(kVideoCapture); }

// ------------------------------------------------------------------ buffers

VertexBuffer_K* Renderer_K::CreateVertexBuffer(long size) {
  auto* b = K_NEW("Anonymous New") BaseVertexBuffer_K();
  if (!b) return nullptr;
  // Listed at once: the list is what DeleteVertexBuffer searches and what Shut frees.
  vertexBuffers_.Add(b);
  b->Create(size);
  return b;
}

// Deletes only buffers found in the list. Null is ignored, while a pointer that is not listed
// raises an exception, which also catches a second delete of the same buffer.
void Renderer_K::DeleteVertexBuffer(VertexBuffer_K* buffer) {
  for (long i = 0; i < vertexBuffers_.GetSize(); ++i) {
    if (vertexBuffers_[i] != buffer) continue;
    buffer->Release();
    delete buffer;
    vertexBuffers_.Remove(i);
    // Returns at once, since Remove has changed the list that the loop is walking.
    return;
  }
  if (buffer) ExceptionFonc_K("vb==NULL", "RendererPrimitiveBuffers_K", __LINE__, "Unknown DeleteVertexBuffer");
}

// Same ownership as the vertex buffers: listed here, freed by DeleteIndexBuffer or by Shut.
IndexBuffer_K* Renderer_K::CreateIndexBuffer(long count) {
  auto* b = K_NEW("Anonymous New") BaseIndexBuffer_K();
  if (!b) return nullptr;
  indexBuffers_.Add(b);
  b->Create(count);
  return b;
}

void Renderer_K::DeleteIndexBuffer(IndexBuffer_K* buffer) {
  for (long i = 0; i < indexBuffers_.GetSize(); ++i) {
    if (indexBuffers_[i] != buffer) continue;
    buffer->Release();
    delete buffer;
    indexBuffers_.Remove(i);
    return;
  }
  if (buffer) ExceptionFonc_K("ib==NULL", "RendererPrimitiveBuffers_K", __LINE__, "Unknown DeleteIndexBuffer");
}

// ------------------------------------------------------------------ vertices

void Renderer_K::ApplyDirectionalOnVertex(Vertex3D* vertex, Vec3f& normal, LightData_K& light) {
  Vec3f color = light.GetColor() * lightFactor_[0];
  Vec3f ambient = light.GetAmbiant() * lightFactor_[1];
  // Special vision replaces both colours outright, so neither the light's own colours nor the
  // light factors count.
  if (IsEffectFlag(kSpecialVision | kSpecialVision2)) {
    color = specialVision_[1];
    ambient = specialVision_[0];
  }
  // A face turned away from the light gets 0 and keeps only the ambient part.
  const float d = Clamp(normal * light.GetDir(), 0.0f, 1.0f);
  // The light multiplies the colour the vertex already has, so a black vertex stays black. With
  // red 0.5, d 0.5, light 1 and ambient 0.25 the result is 0.5 x 0.75 = 0.375.
  vertex->color.r = Clamp(vertex->color.r * (d * color.x + ambient.x), 0.0f, 1.0f);
  vertex->color.g = Clamp(vertex->color.g * (d * color.y + ambient.y), 0.0f, 1.0f);
  vertex->color.b = Clamp(vertex->color.b * (d * color.z + ambient.z), 0.0f, 1.0f);
}

void Renderer_K::ApplyFogOnVertex(Vertex3D* vertex, Vec4f& fog) {
  // The fog vector acts as a plane: its xyz dotted with the position, plus w. A value of 0 or less
  // gives a fog term of 1, 51 gives 0.8, and 255 or more gives 0.
  const float f = Clamp(vertex->pos * fog.Xyz() + fog.w, 0.0f, 255.0f);
  vertex->fog = 1.0f - f / 255.0f;
}

void Renderer_K::GetScreen2DPt(Vec2f& out, const Vec2f& a, const Vec2f& b, const Vec2f& origin, const Vec2f& v,
                               float scale) const {
  // The scaled offset from b is turned by the direction v and moved to the origin: v = (1, 0)
  // leaves it as it is, v = (0, 1) turns (x, y) into (y, -x). A v that is not of unit length
  // scales the result as well.
  const Vec2f d((a.x - b.x) * scale, (a.y - b.y) * scale);
  out = Vec2f(d.x * v.x + d.y * v.y + origin.x, d.y * v.x - d.x * v.y + origin.y);
}

Vec2f Renderer_K::GetScreen2DPt(const Vec2f& p, const Vec2f& camera, float scale) const {
  // The camera's point falls on the centre of the frame, and y is flipped because screen rows grow
  // downwards. In a 640 x 480 frame at scale 2, a point 10 right of and 10 above the camera lands
  // on (340, 220).
  return Vec2f(static_cast<float>(GetFrameWidth()) * 0.5f + (p.x - camera.x) * scale,
               static_cast<float>(GetFrameHeight()) * 0.5f - (p.y - camera.y) * scale);
}

void Renderer_K::DrawObject(DrawInfo_K& info, Object_K* object, ObjectDatas_K* datas) {
  Object_K::DrawNode(info, object, datas);
}

// ------------------------------------------------------------------ overlay

void Renderer_K::DrawOverlay(DrawInfo_K& info, float dt) {
  // Clears the active material so that the overlay does not begin with the one the viewport used
  // last. The managers draw next, then the statistics and the console text, so later items come
  // over earlier ones.
  SetActiveMaterial(nullptr);
  RendererServices_K::Get().DebugDisplay(&viewports[kOverlayViewport]);
  if (gCore->ScriptMgr) gCore->ScriptMgr->Draw(info);
  if (gCore->SoundMgr) gCore->SoundMgr->Draw(info);
  if (gCore->ClassMgr) gCore->ClassMgr->Draw(info);
  // A zero step (a paused or first frame) has no rate to follow.
  if (dt > 0.0f) FastSmooth(frameRate_, 1.0f / dt, 1.1f, dt, frameRate_);
  const uint32_t pf = gCore->ProgramFlags;
  if (pf & kProgramFps) {
    // One frame a second under the nominal 30 or 60, so that small wavering does not raise the red
    // border.
    const float threshold = (gCore->PlatformFlags & kTwoFrames) ? 29.0f : 59.0f;
    if (frameRate_ < threshold) {
      const float W = static_cast<float>(width), H = static_cast<float>(height);
      const Color red(1.0f, 0.0f, 0.0f, 0.5f);
      // Four bars, 16 pixels thick, frame the screen. The side bars stop short of the top and
      // bottom ones, because overlapping translucent corners would come out darker.
      DrawQuad(Vec2f(0, 0), Vec2f(W, 16), red, 0.1f);
      DrawQuad(Vec2f(W - 16, 16), Vec2f(W, H - 16), red, 0.1f);
      DrawQuad(Vec2f(0, H - 16), Vec2f(W, H), red, 0.1f);
      DrawQuad(Vec2f(0, 16), Vec2f(16, H - 16), red, 0.1f);
    }
    DrawStatistics(dt);
  }
  if (pf & kProgramIngameConsole) DrawConsoleText();
  RendererServices_K::Get().DrawConsole(info);
}

namespace {

// Bytes in megabytes of 1,048,576 with one decimal: the whole and the tenth.
int Mo(unsigned long bytes) { return static_cast<int>(bytes / 1048576ul); }
// Cut, not rounded: 1,572,864 bytes give 1 and 5, shown as 1.5.
int MoTenth(unsigned long bytes) { return static_cast<int>((bytes % 1048576ul) * 10ul / 1048576ul); }

}  // namespace

void Renderer_K::DrawStatistics(float dt) {
  CacheState_K matrices{0, 0, 0};
  if (gCore->MatrixBuffer) gCore->MatrixBuffer->GetState(matrices);
  // The sign of statPhase_ chooses which count is shown, the used one when positive and the peak
  // when negative, and its size is the time spent so far. Subtracting dt on the negative side
  // moves it further from zero, so both sides last about a second.
  const bool third = statPhase_ < 0.0f;
  statPhase_ += third ? -dt : dt;
  const auto shown = [third](unsigned long b, unsigned long c) { return static_cast<int>(third ? c : b); };

  // The texts are rebuilt ten times a second so that they can be read, but they are drawn on every
  // call.
  refresh_ -= dt;
  // The clamp keeps the rate between 1 and 10,000 and avoids a division by zero before a period
  // has been measured.
  const float gpu = 1.0f / Clamp(gpuPeriod_, 0.0001f, 1.0f);
  const float cpu = 1.0f / Clamp(cpuPeriod_, 0.0001f, 1.0f);
  FastSmooth(gpuRate_, gpu, 1.1f, dt, gpuRate_);
  FastSmooth(cpuRate_, cpu, 1.1f, dt, cpuRate_);
  if (refresh_ <= 0.0f) {
    refresh_ = 0.1f;
    // Split into hours, minutes and seconds: 3725 seconds read 1h02m05s.
    const long secs = static_cast<long>(RendererServices_K::Get().GetTotalTime());
    timeText_.Sprintf("Time: %2dh%02dm%02ds", static_cast<int>(secs / 3600), static_cast<int>((secs / 60) % 60),
                      static_cast<int>(secs % 60));
    fpsText_.Sprintf("Fps: %.1f (%.2fms) %s", frameRate_, 1000.0f / frameRate_, IsEffectFlag(kVSync) ? "Vsynced" : "");
    const float freq = static_cast<float>(GetFreq());
    // The percentage is the share of a video frame that is used: a rate of 120 at 60 Hz is 50%.
    gpuText_.Sprintf("Gpu: %.1f (%.2fms) %2.f%%", gpuRate_, 1000.0f / gpuRate_, 100.0f * freq / gpuRate_);
    cpuText_.Sprintf("Cpu: %.1f (%.2fms) %2.f%%", cpuRate_, 1000.0f / cpuRate_, 100.0f * freq / cpuRate_);
    memTexts_[0].Sprintf("Fragments: %d", static_cast<int>(MemManager.GetFragments()));
    const unsigned long largest = MemManager.GetLargestFree(), free = MemManager.GetFreeMem();
    memTexts_[1].Sprintf("Largest Block: %d.%d Mo", Mo(largest), MoTenth(largest));
    memTexts_[2].Sprintf("Free Mem: %d.%d Mo", Mo(free), MoTenth(free));
    cacheTexts_[0].Sprintf("Mat: %d/%d", shown(matrices.used, matrices.peak), static_cast<int>(matrices.total));
    const CacheState_K* counters[3] = {&lightCache1_, &lightCache2_, &patchCache_};
    const char* names[3] = {"LightC1", "LightC2", "PatchCD"};
    for (int i = 0; i < 3; ++i)
      cacheTexts_[i + 1].Sprintf("%s: %d/%d", names[i], shown(counters[i]->used, counters[i]->peak),
                                 static_cast<int>(counters[i]->total));
    // The right-hand figure is the peak itself, so both sides agree while the peak is being shown.
    gblText_.Sprintf("GblDMA: %d/%dk", shown(gblTransfer_.used, gblTransfer_.peak) / 1024,
                     static_cast<int>(gblTransfer_.peak / 1024));
    gifText_.Sprintf("GifDMA: %d/%dk", shown(gifTransfer_.used, gifTransfer_.peak) / 1024,
                     static_cast<int>(gifTransfer_.peak / 1024));
  }

  const float depth = GetDefaultNear();
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  const char* sound = gCore->SoundMgr ? gCore->SoundMgr->GetUsedTrackString() : "";
  const char* first[6] = {timeText_, fpsText_, memTexts_[0], memTexts_[1], memTexts_[2], sound ? sound : ""};
  const Vec2f start1(W - 210.0f, H - 24.0f);
  float y = start1.y;
  // Lines are stacked upwards from the bottom, so the first entry is the lowest. After six lines y
  // is H - 72, and the panel spans H - 68 to H - 12.
  for (const char* line : first) {
    DrawString(Vec2f(start1.x, y), line, PureWhiteness, depth, 1.0f);
    y -= 8.0f;
  }
  Color panel(0.1f, 0.2f, 0.2f, 0.6f);
  // Behind its text, as the second panel is: a millionth is lost in the
  // depth buffer, and the translucent panel would grey the text it holds.
  DrawQuad(Vec2f(start1.x - 4.0f, y + 4.0f), Vec2f(start1.x + 204.0f, start1.y + 12.0f), panel, depth + 0.001f);
  // The second panel turns red while its lines show peaks.
  if (statPhase_ < 0.0f) panel = Color(1.0f, 0.0f, 0.0f, 0.4f);
  // Changes sides after more than a second, and only once the panel's colour has been chosen. The
  // new value is tiny but not zero, because zero would count as the positive side.
  if (std::fabs(statPhase_) > 1.0f) statPhase_ = statPhase_ > 0.0f ? -0.000001f : 0.000001f;

  const Vec2f start2(W - 360.0f, H - 24.0f);
  y = start2.y;
  for (const String_K<256>& line : cacheTexts_) {
    DrawString(Vec2f(start2.x, y), line, PureWhiteness, depth, 1.0f);
    y -= 8.0f;
  }
  DrawQuad(Vec2f(start2.x - 4.0f, y + 4.0f), Vec2f(start2.x + 148.0f, start2.y + 12.0f), panel, depth + 0.001f);
}

void Renderer_K::DrawConsoleText() {
  const char* text = RendererServices_K::Get().GetConsoleMessages();
  if (!text) return;
  const auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
  // Works backwards from the end of the text, since only the newest lines are wanted; trailing
  // line breaks are dropped first.
  long end = static_cast<long>(std::strlen(text));
  while (end > 0 && isBreak(text[end - 1])) --end;
  const Color color = (ConsoleSink_K::Get().GetFlag() & kConsoleRed) ? Color(0.4f, 0.0f, 0.0f, 1.0f) : Color(0.4f, 0.4f, 0.4f, 1.0f);
  constexpr long kLines = 20, kColumns = 63;
  long k = 0;
  while (end > 0 && k < kLines) {
    long begin = end;
    while (begin > 0 && !isBreak(text[begin - 1])) --begin;
    // Empty lines are skipped and do not use up one of the 20 rows, which also handles the empty
    // piece between the two characters of a CR LF pair.
    if (end > begin) {
      char line[kColumns + 1];
      // A longer line loses everything after its 63rd character; it is not wrapped.
      const long n = end - begin < kColumns ? end - begin : kColumns;
      std::memcpy(line, text + begin, static_cast<std::size_t>(n));
      line[n] = 0;
      // The newest line sits lowest, at y = 300; each older one goes 10 higher, up to 110 for the
      // twentieth.
      DrawString(Vec2f(10.0f, 100.0f + 10.0f * static_cast<float>(kLines - k)), line, color, 0.1f, 1.0f);
      ++k;
    }
    // Steps over the line break itself; reaching the start of the text ends the loop.
    end = begin > 0 ? begin - 1 : 0;
  }
}

// ------------------------------------------------------------------ pacing

// Paces the frames at the video rate; headless fixed-frame runs go as fast as
// they can since their time does not depend on the wall clock.
//
// Without the retrace (a big file loading turns it off) a headless frame still
// lasts a short draw's time: it draws nothing, and would otherwise spin at tens
// of thousands of frames a second, so that a counted run (--frames) ended
// before the stream thread had read anything.
void Renderer_K::WaitForRetrace(float) {
  const host::Options& o = host::GetOptions();
  if (o.headless && o.fixedFrame) return;
  const bool vsync = IsEffectFlag(kVSync) != 0;
  // With a display and no retrace wanted, the frame is not held back at all.
  if (!vsync && !o.headless) return;
  using clock = std::chrono::steady_clock;
  const double period = !vsync ? kHeadlessDrawTime : (gCore->PlatformFlags & PLF_50HZ) ? 1.0 / 50.0 : 1.0 / 60.0;
  const double now = std::chrono::duration<double>(clock::now().time_since_epoch()).count();
  // The deadline is set anew when it has passed, so a slow frame is not followed by a rush to
  // catch up, and when it lies more than a period ahead, as after a change to a shorter period.
  // For example, with a deadline of 10.000 s reached at 10.005 s, the next is one full period
  // after 10.005 s.
  if (nextRetrace_ <= now || nextRetrace_ > now + period) nextRetrace_ = now + period;
  std::this_thread::sleep_for(std::chrono::duration<double>(nextRetrace_ - now));
  // Advanced from the deadline and not from the time of waking, so that oversleeping does not add
  // up over the frames.
  nextRetrace_ += period;
}

// ------------------------------------------------------------------ screen shots

void Renderer_K::ReadFrameRow(long, uint8_t* bgr) { std::memset(bgr, 0, static_cast<std::size_t>(GetFrameWidth()) * 3); }

namespace {

// The file name inside the screen-shot folder, or null when the name is empty
// or would lead out of it (a folder part, "." or "..").
const char* ShotFileName(const char* name) {
  if (!name) return nullptr;
  while (*name == '/' || *name == '\\') ++name;
  // Leading slashes are gone by now, so "/shot.tga" passes as "shot.tga" while "a/b.tga" is
  // refused. The result points into the caller's string.
  if (!*name || std::strchr(name, '/') || std::strchr(name, '\\')) return nullptr;
  if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) return nullptr;
  return name;
}

// Low byte first, as TGA stores its numbers: 640 (0x280) becomes 0x80, 0x02.
void PutU16(uint8_t* p, long v) {
  p[0] = static_cast<uint8_t>(v & 0xff);
  p[1] = static_cast<uint8_t>((v >> 8) & 0xff);
}

}  // namespace

// True only when the complete file was written and closed; on each failure a message is printed
// and false returned.
bool Renderer_K::MakeScreenShot(const char* name) {
  const char* file = ShotFileName(name);
  if (!file) {
    ConsoleSink_K::PrintErrorString(0, "ScreenShot: '%s' is no file name of the screen-shot folder", name ? name : "");
    return false;
  }
  const std::string& folder = host::GetOptions().shots;
  // An empty folder option means the current directory.
  const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + file;
  const long w = GetFrameWidth();
  const long h = GetFrameHeight();
  // The TGA header has 16 bits for each dimension.
  if (w > 0xffff || h > 0xffff) {
    ConsoleSink_K::PrintErrorString(0, "ScreenShot: a frame of %ldx%ld does not fit a TGA file", w, h);
    return false;
  }
  // A link left in the folder under that name is not followed out of it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  std::FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!f) {
    // The descriptor belongs to the stream only once fdopen has succeeded; before that it must be
    // closed here.
    if (fd >= 0) ::close(fd);
    ConsoleSink_K::PrintErrorString(0, "ScreenShot: cannot create %s", path.c_str());
    return false;
  }
  // Uncompressed true-colour, 24 bits a pixel, rows from the top.
  uint8_t header[18] = {};
  header[2] = 2;
  PutU16(header + 12, w);
  PutU16(header + 14, h);
  header[16] = 24;
  // This bit marks the first row as the top one; without it the picture would be read upside down.
  header[17] = 0x20;
  bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
  auto* row = static_cast<uint8_t*>(K_Alloc(static_cast<unsigned long>(rowBytes), "ScreenShot row", __FILE__, __LINE__, 4));
  // A failed allocation skips the row loop but still passes through the close and the removal
  // below.
  ok = ok && row;
  for (long y = 0; ok && y < h; ++y) {
    ReadFrameRow(y, row);
    ok = std::fwrite(row, 1, rowBytes, f) == rowBytes;
  }
  K_Free(row);
  // fclose stands first so that the file is closed even after an error. Its own result counts too,
  // because buffered data may fail to be written only at that point.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    // A half-written picture is not left behind.
    std::remove(path.c_str());
    ConsoleSink_K::PrintErrorString(0, "ScreenShot: writing %s failed", path.c_str());
  }
  return ok;
}

// ------------------------------------------------------------------ built-in font

void Renderer_K::MarkHandles() { fontString_.MarkHandles(); }

void Renderer_K::DrawString(const Vec2f& pos, const char* text, const Color& color, float depth, float scale) {
  if (!text) return;
  // Remembered and put back at the end, so that text can be drawn in the middle of other work
  // without changing its material.
  Material_K* previous = GetActiveMaterial();
  SetActiveMaterial(fontString_.GetMaterial());
  DrawState(143);
  Vec2f pen = pos;
  // Glyphs are drawn with red, green and blue only; the alpha of the colour has no effect here.
  const Vec3f rgb(color.r, color.g, color.b);
  for (const char* p = text; *p; ++p) {
    // Made unsigned before the glyph lookup, since a plain char above 127 could be negative.
    const auto c = static_cast<unsigned char>(*p);
    const FontString_K::Glyph& g = fontString_.GetGlyph(c);
    // Both characters start a new line under the first column, 10 units lower at scale 1.
    if (c == '\n' || c == '~') {
      pen.x = pos.x;
      pen.y += 10.0f * scale;
    } else if (c == ' ' || !g.present) {
      // A character without a glyph leaves a gap of its recorded width, just as a space does.
      pen.x += scale * g.width;
    } else {
      DrawQuad(pen, Vec2f(pen.x + scale * g.width, pen.y + scale * g.height), Vec2f(g.uA, g.vA), Vec2f(g.uB, g.vB),
               rgb, depth);
      pen.x += scale * g.width;
    }
  }
  SetActiveMaterial(previous);
}

void Renderer_K::DrawString(const Vec3f& p, const char* text, bool b) { DrawString(p, text, PureWhiteness, b); }

// Projects a point in camera space, with z the distance ahead, and draws the text there at a fixed
// scale. Points behind the camera or past the far clip are dropped.
void Renderer_K::DrawString(const Vec3f& p, const char* text, const Color& color, bool) {
  Viewport_K* vp = GetViewport(GetActiveViewport());
  const Camera_K* cam = vp ? vp->GetCameraObject() : nullptr;
  // A point on the camera's plane has no projection.
  if (!vp || !cam || !(p.z > 0.0f) || p.z > cam->GetFarClip()) return;
  const float hc = vp->GetHCenter(), vc = vp->GetVCenter();
  // A viewport whose centre is not positive has no usable layout to project into.
  if (!(hc > 0.f) || !(vc > 0.f)) return;
  // Perspective division: with a centre of 320 and a horizontal size of 500, a point at x = 1, z =
  // 5 lands on 420. The vertical term is subtracted because y points up in camera space.
  const float x = hc + vp->GetHSize() * p.x / p.z;
  const float y = vc - vp->GetVSize() * p.y / p.z;
  // Text nearer than this is drawn at this depth, just beyond the near plane, so that it is not
  // clipped away.
  const float nearZ = cam->GetNearClip() + 0.01f;
  DrawString(Vec2f(x, y), text, color, p.z > nearZ ? p.z : nearZ, 1.0f);
}
