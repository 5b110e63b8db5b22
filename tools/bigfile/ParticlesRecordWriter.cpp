/*
 * Serializes particle effects to big-endian bytes and builds the matching object header. Both
 * record functions append to a single vector, so the order of the calls is the layout. RecordBytes
 * holds a reference to that vector, which lets its fields alternate with the keyframer helpers
 * without any offset to keep in step.
 */
#include "tools/bigfile/ParticlesRecordWriter.h"

#include "tools/bigfile/RecordBytes.h"

// The cast truncates toward zero: 0.5 becomes 2048 and 1.0 becomes 4096. Values must stay from -8
// to just under 8, because 8 * 4096 = 32768 no longer fits 16 bits.
int16_t ParticlesKey(float value) { return static_cast<int16_t>(value * 4096.0f); }

std::vector<uint8_t> WriteParticlesRecord(const ParticlesRecord& r) {
  std::vector<uint8_t> out;
  RecordBytes w{out};
  // An override of 0 counts as set. It changes this word alone; the loop below still writes every
  // emitter.
  w.U32(r.countOverride >= 0 ? static_cast<uint32_t>(r.countOverride) : static_cast<uint32_t>(r.emitters.size()));
  for (const ParticlesEmitterRecord& e : r.emitters) {
    w.U16(static_cast<uint16_t>(e.maxQuantity));
    w.U16(static_cast<uint16_t>(e.emitRate));
    w.U32(e.unused);
    w.F32(e.speed);
    w.F32(e.rotSpeed);
    for (float s : e.shape) w.F32(s);
    for (float f : {e.emitRange, e.life, e.sizeX, e.sizeY, e.wobbleAmp, e.wobblePeriod, e.randomPercent, e.gravity,
                    e.reflex0, e.reflex1})
      w.F32(f);
    w.U32(e.flag);
    AppendKeyframerVec2fLinearComp(out, 2, e.emitLifeSpeed);
    AppendKeyframerVec4fLinearComp(out, 2, e.emitFactors);
    AppendKeyframerVec4fLinearComp(out, 2, e.partSxRVA);
    AppendKeyframerFloatLinearComp(out, 2, e.partSy);
    AppendKeyframerVec3fLinear(out, 2, e.emitColor);
    AppendKeyframerVec3fLinear(out, 2, e.partColor);
    AppendKeyframerFloatLinearComp(out, 2, e.partGravity);
    w.U32(e.materialAnim);
  }
  w.U32(static_cast<uint32_t>(r.planes.size()));
  for (const auto& frame : r.planes)
    for (float f : frame) w.F32(f);
  w.U32(r.word);
  return out;
}

std::vector<uint8_t> WriteParticlesDataRecord(const ParticlesDataRecord& r) {
  std::vector<uint8_t> out = WriteObjectDatas(r.base);
  RecordBytes w{out};
  for (float f : r.sphere) w.F32(f);
  w.F32(r.fadeFar);
  w.F32(r.fadeNear);
  w.U32(r.poolCountOverride >= 0 ? static_cast<uint32_t>(r.poolCountOverride)
                                 : static_cast<uint32_t>(r.poolSizes.size()));
  for (int16_t s : r.poolSizes) w.U16(static_cast<uint16_t>(s));
  // Counts single vectors, not pairs: one plane, a point and a normal, gives 2.
  w.U32(r.planeCountOverride >= 0 ? static_cast<uint32_t>(r.planeCountOverride)
                                  : static_cast<uint32_t>(r.planes.size()));
  for (const auto& v : r.planes)
    for (float f : v) w.F32(f);
  return out;
}

ObjectHeaderRecord ParticlesHeader(const ParticlesRecord& r, uint32_t name, uint32_t templateData, uint32_t flags) {
  ObjectHeaderRecord h;
  h.name = name;
  h.type = 18;
  h.flags = flags;
  // Emitters with a zero id add no link, though their record still stores the zero. A shared id is
  // linked once per emitter.
  for (const ParticlesEmitterRecord& e : r.emitters)
    if (e.materialAnim) h.links.push_back(e.materialAnim);
  h.templateData = templateData;
  return h;
}
