/*
 * Builds three particle effects and the nodes that carry them. A recipe function fills the
 * emitter, AddEffect turns it into an effect record and a data record, and an adder then writes a
 * node pointing at the effect by id. Only the fountain is linked between brothers and listed in
 * the world's grids; the other two nodes stand at the origin without links. All three effects name
 * one material animation, which is written along with the fountain.
 */
#include "tools/demodisc/DemoParticles.h"

#include <cmath>
#include <string>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/MaterialAnimRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/ParticlesRecordWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"
#include "tools/demodisc/DemoMaterials.h"
#include "tools/demodisc/DemoSounds.h"

namespace DemoParticles {
namespace {

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

constexpr const char* kAnim = "PARTICLES_ANIM";

// Sets the shift and its inverse together. The inverse is just the negated shift, which holds only
// while the record's other matrix entries stay an identity.
NodeRecord At(float x, float y, float z) {
  NodeRecord r;
  r.translation[0] = r.world[12] = x;
  r.translation[1] = r.world[13] = y;
  r.translation[2] = r.world[14] = z;
  r.invWorld[12] = -x;
  r.invWorld[13] = -y;
  r.invWorld[14] = -z;
  return r;
}

// A jet within 20 degrees of straight up, fast enough to rise kFountainReach
// under gravity 9.8, fading out over its life and bouncing on the ground.
ParticlesRecord Fountain() {
  ParticlesEmitterRecord e;
  // The pool has to hold all drops alive at once: 60 a second for 2 s makes 120, under 128. Raise
  // it with the rate or the life.
  e.maxQuantity = kFountainPool;
  e.emitRate = 60;
  // From v = sqrt(2gh): sqrt(2 * 9.8 * 4) is about 8.85. A drop sent straight up peaks after 0.9 s
  // and is back after 1.8 s, just before its life of 2 s ends, so it still gets to bounce.
  e.speed = std::sqrt(2.0f * 9.8f * kFountainReach);
  e.shape[0] = 0.0f;
  // The angles are in radians: 0.35 is about 20 degrees.
  e.shape[1] = 0.35f;
  e.shape[2] = 0.0f;
  e.shape[3] = 3.14159265f;
  e.emitRange = 2.0f;
  e.life = 2.0f;
  e.sizeX = e.sizeY = 0.15f;
  e.gravity = 9.8f;
  e.reflex0 = 0.4f;
  e.reflex1 = 0.8f;
  e.flag = 0x1 | 0x400;  // loop, bounce
  e.emitColor = {{0, {150, 200, 255}}, {1, {200, 230, 255}}};
  e.partColor = {{0, {255, 255, 255}}, {1, {180, 200, 255}}};
  e.partSxRVA = {{0, {ParticlesKey(1), ParticlesKey(1), ParticlesKey(1), ParticlesKey(1)}},
                 {1, {ParticlesKey(1.5f), ParticlesKey(1), ParticlesKey(1), ParticlesKey(0)}}};
  e.materialAnim = Id(kAnim);
  ParticlesRecord r;
  r.emitters.push_back(e);
  // The ground, a little under the node: drops born on a plane would bounce
  // where they are born.
  r.planes.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -kFountainAt[1], 0, 1});
  return r;
}

// Slow sparks drifting up from a disc and wobbling.
ParticlesRecord Sparks() {
  ParticlesEmitterRecord e;
  // 20 a second for 2.5 s makes about 50 sparks alive, under the pool of 64.
  e.maxQuantity = 64;
  e.emitRate = 20;
  e.speed = 0.5f;
  e.shape[0] = 0.5f;  // bottom radius
  e.shape[1] = 1.0f;  // height
  e.shape[2] = 0.8f;  // top radius
  e.life = 2.5f;
  e.sizeX = e.sizeY = 0.1f;
  e.wobbleAmp = 0.1f;
  e.wobblePeriod = 1.0f;
  e.randomPercent = 50.0f;
  e.gravity = -0.2f;  // rising
  e.flag = 0x1 | 0x40;
  e.emitColor = {{0, {255, 180, 60}}};
  // Between the first key and the last the first value halves and the fourth falls to 0, so a
  // spark has faded out by the time it is removed.
  e.partSxRVA = {{0, {ParticlesKey(1), ParticlesKey(1), ParticlesKey(1), ParticlesKey(1)}},
                 {1, {ParticlesKey(0.5f), ParticlesKey(1), ParticlesKey(1), ParticlesKey(0)}}};
  e.materialAnim = Id(kAnim);
  ParticlesRecord r;
  r.emitters.push_back(e);
  return r;
}

// A puff of grains thrown low and sideways from the foot, falling back: not
// looping, so a step emits for kRunEarthEmit and its grains die out.
ParticlesRecord Dust() {
  ParticlesEmitterRecord e;
  // One puff emits 40 * 0.3 = 12 grains, which fit the pool of 16. The last of them is gone 0.3 +
  // 0.6 = 0.9 s after the step.
  e.maxQuantity = 16;
  e.emitRate = 40;
  e.speed = 1.2f;
  e.shape[0] = 0.0f;
  e.shape[1] = 1.2f;
  e.shape[2] = 0.0f;
  e.shape[3] = 3.14159265f;
  e.emitRange = kRunEarthEmit;
  e.life = kRunEarthLife;
  e.sizeX = e.sizeY = 0.08f;
  e.gravity = 4.0f;
  e.flag = 0;
  e.emitColor = {{0, {150, 110, 70}}};
  e.partSxRVA = {{0, {ParticlesKey(1), ParticlesKey(1), ParticlesKey(1), ParticlesKey(1)}},
                 {1, {ParticlesKey(1.5f), ParticlesKey(1), ParticlesKey(1), ParticlesKey(0)}}};
  e.materialAnim = Id(kAnim);
  ParticlesRecord r;
  r.emitters.push_back(e);
  return r;
}

// The effect's header names the data record by id, so both names must come from the same string.
void AddEffect(BigFileWriter& w, const char* name, const ParticlesRecord& r) {
  const std::string data = std::string(name) + "_DATA";
  ObjectHeaderRecord header = ParticlesHeader(r, Id(name), Id(data));
  header.sphere[3] = 1.0f;
  w.AddRawRecord(Id("Particles_K"), Id(name), WriteObjectHeader(header), WriteParticlesRecord(r));
  ParticlesDataRecord d;
  d.base.flags = 0x100;  // the data draws the effect
  // One pool size for each emitter, in the emitters' order, taken from the emitter itself so that
  // the two records can't disagree.
  for (const ParticlesEmitterRecord& e : r.emitters) d.poolSizes.push_back(e.maxQuantity);
  w.AddRecord("ParticlesData_K", data, {}, WriteParticlesDataRecord(d));
}

void AddMaterialAnim(BigFileWriter& w) {
  MaterialAnimRecord anim;
  anim.target = DemoMaterials::kSpray;  // additive
  w.AddRecord("MaterialAnim_K", kAnim, MaterialAnimRecordWriter::Links(anim), MaterialAnimRecordWriter::Write(anim));
}

}  // namespace

// Sets only the new node's own links. The brothers' records are the caller's to point at it, with
// the id returned here.
uint32_t AddFountain(BigFileWriter& w, WorldRecord& world, uint32_t prev, uint32_t next, uint32_t parent) {
  AddMaterialAnim(w);
  AddEffect(w, kFountain, Fountain());
  NodeRecord node = At(kFountainAt[0], kFountainAt[1], kFountainAt[2]);
  node.parent = parent;
  node.prevBrother = prev;
  node.nextBrother = next;
  node.object = Id(kFountain);
  node.reserved[0] = DemoSounds::kHumNear;
  node.reserved[1] = DemoSounds::kHumFar;
  node.flags = 0;  // no collision
  // Centred halfway up the jet with the whole reach as radius, which leaves room at the sides for
  // the spread: x from -10 to -2, z from 2 to 10.
  const float sphere[4] = {kFountainAt[0], kFountainAt[1] + kFountainReach / 2, kFountainAt[2], kFountainReach};
  // Cells of 25 units from -100, clamped to 0..7 so that a sphere over the edge still gets a valid
  // cell.
  const auto cell = [](float v) {
    const int c = static_cast<int>(std::floor((v + 100.0f) / 25.0f));
    return c < 0 ? 0 : (c > 7 ? 7 : c);
  };
  // The end column and row are exclusive, hence the + 1. Here x gives 3 to 4 and z gives 4 to 5: a
  // single cell.
  const int c0 = cell(sphere[0] - sphere[3]), c1 = cell(sphere[0] + sphere[3]) + 1;
  const int r0 = cell(sphere[2] - sphere[3]), r1 = cell(sphere[2] + sphere[3]) + 1;
  for (int i = 0; i < 4; ++i) node.sphere[i] = sphere[i];
  node.displayRef = AddGridNode(world.display, Id(kFountainNode), c0, r0, c1, r1);
  node.collisionRef = AddGridNode(world.collision, Id(kFountainNode), c0, r0, c1, r1);
  const int16_t rect[4] = {static_cast<int16_t>(c0), static_cast<int16_t>(r0), static_cast<int16_t>(c1),
                           static_cast<int16_t>(r1)};
  // Both grids list the node over the same cells, so one rectangle serves both.
  for (int i = 0; i < 4; ++i) node.collisionRect[i] = node.displayRect[i] = rect[i];
  w.AddRecord("Node_K", kFountainNode, {}, NodeRecordWriter::Write(node));
  return Id(kFountainNode);
}

void AddPlayerEffect(BigFileWriter& w) {
  AddEffect(w, "FX_VP", Sparks());
  NodeRecord node = At(0, 0, 0);
  node.object = Id("FX_VP");
  node.flags = 0;
  w.AddRecord("Node_K", kPlayerEffect, {}, NodeRecordWriter::Write(node));
}

void AddRunEarth(BigFileWriter& w) {
  AddEffect(w, kRunEarth, Dust());
  NodeRecord node = At(0, 0, 0);
  node.object = Id(kRunEarth);
  node.flags = 0;
  // The node and its effect can share an id because their records are of different kinds.
  w.AddRecord("Node_K", kRunEarth, {}, NodeRecordWriter::Write(node));
}

}  // namespace DemoParticles
