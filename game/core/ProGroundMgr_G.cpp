/*
 * Spreads a fixed pool of decoration copies over the ground near the camera and recycles them as
 * it moves. SetGame fills the pool once; Update withdraws the copies that left reach or view
 * before it walks the grid, so a copy freed in one update can be placed again in the same one. For
 * a grid point, GridHash fixes jitter and turn, GetAltAndFlags answers from the cell cache or
 * probes the ground, and Place wakes a free copy. A cell's occupied mark belongs to the copy
 * standing there: Update sets it, Withdraw clears it.
 */
#include "game/core/ProGroundMgr_G.h"

#include <algorithm>
#include <cmath>

#include "engine/agents/AnimatedAgent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/program/Game_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/Viewport_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/LightData_K.h"
#include "engine/scene/LodData_K.h"
#include "engine/scene/World_K.h"
#include "game/core/WorldServices_G.h"

namespace {
// The agent class flags a copy switches between: running (placed) and held
// (withdrawn).
constexpr uint32_t kAgentRunning = 0x20000;
constexpr uint32_t kAgentHeld = 0x40000;
constexpr uint64_t kGroundCollision = 0x0000000100000002ull;
constexpr float kProbeHeight = 20.0f;
constexpr float kProbeLength = 40.0f;
constexpr float kProbeHalfSide = 0.4f;
constexpr float kSideOffset = 0.8f;
constexpr float kSideLength = 1.2828f;
constexpr float kMinNormalY = 0.5f;
// About 5 degrees below the ground plane.
constexpr float kMaxDrop = -0.087f;
constexpr float kYawStep = 0.41866669f;

// Rounds half away from zero.
int32_t Round(float v) { return static_cast<int32_t>(v >= 0.0f ? v + 0.5f : v - 0.5f); }

// Truncates toward zero into 32 bits, wrapping as the hash wants; far
// coordinates are held within 64 bits first, so the conversion stays defined.
uint32_t Trunc32(float v) {
  const float held = std::clamp(v, -9.0e18f, 9.0e18f);
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(held)));
}

bool KnownGround(uint32_t type) {
  if (!type) return false;
  for (const ProceduralRow_G* row = ProGroundMgr_G::procedural; row->name; ++row)
    if ((type & row->mask) == row->groundType) return true;
  return false;
}

// The ground under the segment; false without a hit.
bool Probe(World_K* world, SeadZone_K& zone, const Vec3f& from, float length, ColLineResult_K& hit) {
  hit = ColLineResult_K();
  const Segment_K down(from, Vec3f(0, -1, 0), length);
  return world->GetCollisionLines(zone, down, hit, kGroundCollision, 0) && hit.found;
}
}  // namespace

// The three types are the non-zero values of one two-bit mask. A new row goes before the null one,
// and its type must lie within its mask or KnownGround never matches it.
const ProceduralRow_G ProGroundMgr_G::procedural[] = {
    {"PROCEDURAL_1", 0x4000000, 0xC000000, 128},
    {"PROCEDURAL_2", 0x8000000, 0xC000000, 128},
    {"PROCEDURAL_3", 0xC000000, 0xC000000, 128},
    {nullptr, 0, 0, 0},
};

BaseObject_K* ProGroundMgr_G::NewObject() { return NewObjectOf<ProGroundMgr_G>(); }

ProGroundMgr_G::~ProGroundMgr_G() { copies_.Flush(); }

void ProGroundMgr_G::Init() {
  ObjectGame_K::Init();
  game_ = Game_KHdl();
  SetGroup(static_cast<ActivableGroup_K>(10));
  ResetCells();
}

void ProGroundMgr_G::ResetCells() {
  for (auto& row : cells_)
    for (GROUNDINFO& c : row) c = GROUNDINFO();
}

bool ProGroundMgr_G::MarkHandles() {
  if (!ObjectGame_K::MarkHandles()) return false;
  if (ClassManager_K* cm = gCore->ClassMgr) {
    cm->MarkHandles(game_);
    for (long i = 0; i < copies_.GetSize(); ++i) {
      cm->MarkHandles(copies_[i].agent);
      cm->MarkHandles(copies_[i].node);
    }
  }
  return true;
}

// The mask wraps negative indices too: -1.5 gives -1 and then 7, while 12 gives 8 and then 0. Grid
// points within the 4.5-unit reach of one camera position differ by at most 6 indices, so no two
// of them share a cell.
long ProGroundMgr_G::CellIndex(float v) { return Round(v * (2.0f / 3.0f)) & 7; }

// The unsigned products may wrap. For (1.5, 0), 1.5 * 137 truncates to 205, and 205 * 77999 is
// 15989795. Update takes the jitter from its low byte (3 for x, 2 for z) and Place the turn from
// the next four bits (12).
uint32_t ProGroundMgr_G::GridHash(float x, float z) {
  return Trunc32(x * 137.0f) * 77999u + Trunc32(z * 151.0f) * 78007u;
}

// At 3.9375 this gives 1 - 0.5625 / 1.125 = 0.5. Only the top is clamped: past 4.5 the result
// would be negative, so callers first check the squared distance against kReach2.
float ProGroundMgr_G::FadeAlpha(float distance) {
  return std::min(1.0f, 1.0f - (distance - kOpaqueUpTo) / kFadeLength);
}

void ProGroundMgr_G::SetGame(const Game_KHdl& game) {
  ObjectGame_K::SetGame(game);
  // The game tells its objects again when its world is set: the copies are
  // made once.
  if (copies_.GetSize() > 0) return;
  for (const ProceduralRow_G* row = procedural; row->name; ++row)
    for (long i = 0; i < row->copies; ++i) AddLinkedObjectStack(Name_K(row->name), static_cast<long>(row->groundType));
}

void ProGroundMgr_G::AddLinkedObjectStack(const Name_K& name, long groundType) {
  Game_K* game = game_.GetPtr();
  if (!game) return;
  const Agent_KHdl agentHdl =
      game->CreateAgentForSystemObject(name, Name_K("AnimatedAgent_K"), Node_KHdl(), Node_K::NF_COLLIDABLE, 0);
  Agent_K* agent = agentHdl.GetPtr();
  if (!agent) return;
  ProGroundCopy_G copy;
  copy.agent = agentHdl;
  copy.node = agent->GetNode();
  copy.nameId = name.id;
  copy.groundType = static_cast<uint32_t>(groundType);
  if (Node_K* node = copy.node.GetPtr()) {
    node->Hide(false);
    if (World_K* world = game->GetWorldPtr()) world->NoOccluderClipping(copy.node, true);
  }
  agent->classFlags = (agent->classFlags & ~kAgentRunning) | kAgentHeld;
  agent->Suspend();
  copies_.Add(copy);
}

// Answers from the cell when it is keyed on this very point, else probes and rekeys it. The exact
// float comparison works because a grid point's jitter comes out the same in every update. An
// occupied cell counts as refused, which keeps a second copy off the point.
long ProGroundMgr_G::GetAltAndFlags(Vec3f& point, GROUNDINFO** cellOut) {
  GROUNDINFO& cell = cells_[CellIndex(point.x)][CellIndex(point.z)];
  *cellOut = &cell;
  if (cell.x == point.x && cell.z == point.z) return (cell.invalid || cell.occupied) ? 1 : 0;
  cell.x = point.x;
  cell.altitude = point.y;
  cell.z = point.z;
  // Refused until the checks below have passed; refusals are cached too, so bad ground is not
  // probed again while the cell keeps its key. The occupied mark is left alone, since clearing it
  // is up to Withdraw.
  cell.invalid = 1;
  if (!world_) return 1;

  point.y = cameraPos_.y + kProbeHeight;
  SeadZoneData_K entries[World_K::kQueryZoneSize];
  SeadZone_K zone(entries, World_K::kQueryZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
  zone.SetWorld(world_);
  world_->GetCollisionZone(zone, Vec2f(point.x - kProbeHalfSide, point.z - kProbeHalfSide),
                           Vec2f(point.x + kProbeHalfSide, point.z + kProbeHalfSide), Node_K::NF_COLLIDABLE,
                           Node_K::NF_HIDDEN);
  bool valid = false;
  ColLineResult_K hit;
  if (Probe(world_, zone, point, kProbeLength, hit)) {
    const Vec3f centre(hit.point.x, hit.point.y, hit.point.z);
    cell.altitude = centre.y;
    cell.groundType = static_cast<uint32_t>(hit.flags) & kGroundMask;
    cell.normal = Vec3f(hit.normal.x, hit.normal.y, hit.normal.z);
    cell.object = hit.object ? BaseObject_KHdl(hit.object->GetHandle()) : BaseObject_KHdl();
    valid = cell.normal.y >= kMinNormalY;
    static const float kSides[4][2] = {{kSideOffset, 0}, {-kSideOffset, 0}, {0, kSideOffset}, {0, -kSideOffset}};
    // The same type of ground must be found on four sides, so that a copy stands clear of edges
    // and of borders between types.
    for (int s = 0; s < 4 && valid; ++s) {
      ColLineResult_K side;
      const Vec3f from(centre.x + kSides[s][0], centre.y + 1.0f, centre.z + kSides[s][1]);
      if (!Probe(world_, zone, from, kSideLength, side) ||
          (static_cast<uint32_t>(side.flags) & kGroundMask) != cell.groundType) {
        valid = false;
        break;
      }
      const Vec3f v = Vec3f(side.point.x, side.point.y, side.point.z) - centre;
      // Compares the side point's height over the centre's tangent plane with its distance. On
      // flat ground a side 0.05 lower passes (the limit is about -0.070) and one 0.1 lower fails.
      valid = v * cell.normal >= kMaxDrop * std::sqrt(v.GetNorm2());
    }
    valid = valid && KnownGround(cell.groundType);
  }
  zone.Flush();
  cell.invalid = valid ? 0 : 1;
  return valid ? 0 : 1;
}

bool ProGroundMgr_G::InView(const FrustrumPlane_K& frustum, const Vec3f& d) const {
  // The vector starts at the camera, so the planes are taken through it; a point up to 1 unit
  // outside a plane still counts as in view.
  for (int p = FrustrumPlane_K::LEFT; p <= FrustrumPlane_K::BOTTOM; ++p)
    if (d * frustum.GetNormal(p) < -1.0f) return false;
  return true;
}

void ProGroundMgr_G::SetAlpha(const ProGroundCopy_G& copy, float alpha) {
  Node_K* node = copy.node.GetPtr();
  ObjectDatas_K* datas = node ? node->GetObjectDatas() : nullptr;
  if (!datas) return;
  Color c = datas->GetDfltColor();
  c.a = alpha;
  datas->SetDfltColor(c);
}

void ProGroundMgr_G::Withdraw(ProGroundCopy_G& copy) {
  copy.placed = 0;
  // The cell is found from the position Place stored, so that position must not change while the
  // copy is placed.
  cells_[CellIndex(copy.position.x)][CellIndex(copy.position.z)].occupied = 0;
  SetAlpha(copy, 0.0f);
  if (Node_K* node = copy.node.GetPtr()) node->Hide(false);
  if (Agent_K* agent = copy.agent.GetPtr()) {
    agent->classFlags = (agent->classFlags & ~kAgentRunning) | kAgentHeld;
    agent->Suspend();
  }
}

void ProGroundMgr_G::Place(ProGroundCopy_G& copy, const Vec3f& at, const GROUNDINFO& ground, uint32_t h) {
  Agent_K* agent = copy.agent.GetPtr();
  Node_K* node = copy.node.GetPtr();
  // Returning here leaves placed at 0, which Update checks before it marks the cell.
  if (!agent || !node) return;
  if (agent->classFlags & AnimatedAgent_K::AF_PLAYS_ANIMATIONS)
    if (PlayAnim_K* anim = agent->GetPlayAnim().GetPtr()) anim->Reset();
  node->UnHide(false);
  agent->classFlags = (agent->classFlags & ~kAgentHeld) | kAgentRunning;
  agent->Restore();
  Quat yaw;
  yaw = Vec3f(0.0f, static_cast<float>((h >> 8) & 15) * kYawStep, 0.0f);
  const Quat tilt(Vec3f(0, 1, 0), ground.normal);
  // The yaw turns about the upright axis and the tilt carries that axis onto the ground's normal,
  // so the two factors cannot be swapped.
  node->SetFromWorldTransRot(at, tilt * yaw);
  node->Changed();
  node->Update();
  const FoundLightVolume_G found = WorldServices_G::Get().FindLightVolume(world_, Sphere_K(at, 0.5f));
  if (found.volume && found.light) {
    if (auto* datas = dynamic_cast<LodData_K*>(node->GetObjectDatas()))
      datas->SetLightingData(LightData_KHdl(found.light->GetHandle()));
    node->SetLight(found.light);
  }
  copy.position = at;
  copy.placed = 1;
}

void ProGroundMgr_G::Update(float) {
  if (copies_.GetSize() == 0) return;
  Game_K* game = game_.GetPtr();
  Renderer_K* renderer = gCore->MainRdr;
  const long vp = game ? game->GetFirstVp() : -1;
  viewport_ = renderer && vp >= 0 ? renderer->GetViewport(vp) : nullptr;
  Node_K* cameraNode = viewport_ ? Node_KHdl(viewport_->GetCamera()).GetPtr() : nullptr;
  Camera_K* camera = viewport_ ? viewport_->GetCameraObject() : nullptr;
  world_ = game ? game->GetWorldPtr() : nullptr;
  if (!cameraNode || !camera || !world_) return;
  cameraPos_ = cameraNode->GetWorldTranslation();
  const FrustrumPlane_K& frustum = camera->GetFrustrum();

  for (long i = 0; i < copies_.GetSize(); ++i) {
    ProGroundCopy_G& copy = copies_[i];
    if (!copy.placed) continue;
    const Vec3f d = copy.position - cameraPos_;
    const float d2 = d.GetNorm2();
    if (d2 <= kReach2 && InView(frustum, d))
      SetAlpha(copy, FadeAlpha(std::sqrt(d2)));
    else
      Withdraw(copy);
  }

  const float third = 2.0f / 3.0f;
  // The walked window is the overlap of the reach square and the slightly widened view box. With
  // the camera at x = 10 and a wide box it runs from 5.5 to 14.5, snapped down to 4.5 and 13.5:
  // seven columns.
  const Vec3f& boxMin = frustum.GetBBoxMin();
  const Vec3f& boxMax = frustum.GetBBoxMax();
  const float reach = std::sqrt(kReach2);
  auto snap = [&](float v) { return std::floor(v * third) * kGridStep; };
  const float x0 = snap(std::max(cameraPos_.x - reach, boxMin.x - third));
  const float x1 = snap(std::min(cameraPos_.x + reach, boxMax.x + third));
  const float z0 = snap(std::max(cameraPos_.z - reach, boxMin.z - third));
  const float z1 = snap(std::min(cameraPos_.z + reach, boxMax.z + third));
  // Counted steps rather than a float that creeps past the bound.
  const long nx = static_cast<long>(std::lround((x1 - x0) / kGridStep));
  const long nz = static_cast<long>(std::lround((z1 - z0) / kGridStep));
  for (long ix = 0; ix <= nx; ++ix) {
    const float x = x0 + static_cast<float>(ix) * kGridStep;
    for (long iz = 0; iz <= nz; ++iz) {
      const float z = z0 + static_cast<float>(iz) * kGridStep;
      const uint32_t h = GridHash(x, z);
      // The offset runs from -0.475 to 0.4745 of a step, so the point still rounds to its own
      // cell. With the hash of (1.5, 0), x moves by 1.5 * (3 * 0.0633 - 0.475), about -0.428.
      Vec3f at(x + kGridStep * (static_cast<float>(h & 15) * 0.0633f - 0.475f), 0.0f,
               z + kGridStep * (static_cast<float>((h >> 4) & 15) * 0.0633f - 0.475f));
      const float dx = at.x - cameraPos_.x, dz = at.z - cameraPos_.z;
      // Tested flat first, which spares far points a probe; the height joins the test once the
      // ground is known.
      if (dx * dx + dz * dz > kReach2) continue;
      GROUNDINFO* cell = nullptr;
      Vec3f probe = at;
      if (GetAltAndFlags(probe, &cell)) continue;
      at.y = cell->altitude;
      const Vec3f d = at - cameraPos_;
      const float d2 = d.GetNorm2();
      if (d2 > kReach2 || !InView(frustum, d)) continue;
      ProGroundCopy_G* free = nullptr;
      for (long i = 0; i < copies_.GetSize() && !free; ++i)
        if (!copies_[i].placed && copies_[i].groundType == cell->groundType) free = &copies_[i];
      // With every copy of the type in use, the point stays bare until one is withdrawn.
      if (!free) continue;
      Place(*free, at, *cell, h);
      if (!free->placed) continue;
      cell->occupied = 1;
      // A copy withdrawn earlier still has alpha 0 and would stay invisible until the next update.
      SetAlpha(*free, FadeAlpha(std::sqrt(d2)));
    }
  }
}
