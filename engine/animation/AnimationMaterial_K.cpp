/*
 * Loads the five material keyframers of an animation from a stream and evaluates one track of them
 * into a material. Both jobs walk the same table, so a channel's reader, its slot in the track
 * record and its material property stay matched. Evaluation reads the present property from the
 * material, lets the keyframer replace the value, writes it back and keeps the returned hint for
 * the next call. The texture matrix follows after the last row, once offsets and angle are in
 * place.
 */
#include "engine/animation/AnimationMaterial_K.h"

#include "engine/render/Material_K.h"

namespace {

using Range = AnimationConcatMtl_K::Range;

// One channel: how it is read from the stream, where its range and hint sit
// in the track record, and how its value reaches the material.
struct Channel {
  bool (*load)(AnimationMtlData_K& d, void** cursor, const char* owner);
  void (*flush)(AnimationMtlData_K& d);
  // Indexes the track's ranges and the player's hints alike. It is not the row number: offset V is
  // the second row here but slot 4 in both arrays.
  AnimationMtlPair_K pair;
  void (*apply)(const AnimationMtlData_K& d, const Range& r, float t, int16_t& hint, Material_K& m);
};

long Eval(const KeyframerFloatComp_K& k, const Range& r, float t, float& v, int16_t hint) {
  return k.GetCctValue(r.first, r.count, t, v, hint);
}
long Eval(const KeyframerVec3fComp_K& k, const Range& r, float t, Vec3f& v, int16_t hint) {
  return k.GetCctValue(r.first, r.count, t, v, hint);
}

// In the order of the stream form and of writing. The material keeps its
// second colour as its emissive colour.
const Channel kChannels[] = {
    {[](AnimationMtlData_K& d, void** c, const char* o) { return d.offsetU.Load(c, o); },
     [](AnimationMtlData_K& d) { d.offsetU.Flush(); }, MTL_OFFSET_U,
     [](const AnimationMtlData_K& d, const Range& r, float t, int16_t& hint, Material_K& m) {
       // The material holds both offsets in one Vec2f, so the pair is read first and x alone is
       // replaced; writing back a fresh Vec2f would lose V.
       Vec2f o = m.GetTexOffset();
       hint = static_cast<int16_t>(Eval(d.offsetU, r, t, o.x, hint));
       m.SetTexOffset(o);
     }},
    {[](AnimationMtlData_K& d, void** c, const char* o) { return d.offsetV.Load(c, o); },
     [](AnimationMtlData_K& d) { d.offsetV.Flush(); }, MTL_OFFSET_V,
     [](const AnimationMtlData_K& d, const Range& r, float t, int16_t& hint, Material_K& m) {
       Vec2f o = m.GetTexOffset();
       hint = static_cast<int16_t>(Eval(d.offsetV, r, t, o.y, hint));
       m.SetTexOffset(o);
     }},
    {[](AnimationMtlData_K& d, void** c, const char* o) { return d.defaultColor.Load(c, o); },
     [](AnimationMtlData_K& d) { d.defaultColor.Flush(); }, MTL_DEFAULT_COLOR,
     [](const AnimationMtlData_K& d, const Range& r, float t, int16_t& hint, Material_K& m) {
       Vec3f v = m.GetDiffuse();
       hint = static_cast<int16_t>(Eval(d.defaultColor, r, t, v, hint));
       m.SetDiffuse(v);
     }},
    {[](AnimationMtlData_K& d, void** c, const char* o) { return d.secondColor.Load(c, o); },
     [](AnimationMtlData_K& d) { d.secondColor.Flush(); }, MTL_SECOND_COLOR,
     [](const AnimationMtlData_K& d, const Range& r, float t, int16_t& hint, Material_K& m) {
       Vec3f v = m.GetEmissive();
       hint = static_cast<int16_t>(Eval(d.secondColor, r, t, v, hint));
       m.SetEmissive(v);
     }},
    {[](AnimationMtlData_K& d, void** c, const char* o) { return d.rotation.Load(c, o); },
     [](AnimationMtlData_K& d) { d.rotation.Flush(); }, MTL_ROTATION,
     [](const AnimationMtlData_K& d, const Range& r, float t, int16_t& hint, Material_K& m) {
       float a = m.GetTexAngle();
       hint = static_cast<int16_t>(Eval(d.rotation, r, t, a, hint));
       m.SetTexAngle(a);
     }},
};

}  // namespace

bool AnimationMaterial_K::Load(AnimationMtlData_K& data, void** cursor, const char* owner) {
  for (const Channel& c : kChannels)
    if (!c.load(data, cursor, owner)) {
      // Empties all five channels, those loaded before the refusal as well as the refused one, so
      // no half-loaded set of keys stays behind.
      for (const Channel& e : kChannels) e.flush(data);
      return false;
    }
  return true;
}

void AnimationMaterial_K::UpdateCct(float t, const AnimationMtlData_K& data, const AnimationConcatMtl_K& track,
                                    AnimationMaterialKeyId_K& hints, Material_K* material) {
  if (!material) return;
  for (const Channel& c : kChannels) {
    const Range& r = track.ranges[c.pair];
    // An empty range leaves both the material's property and the hint as they were.
    if (r.count != 0) c.apply(data, r, t, hints.hints[c.pair], *material);
  }
  material->UpdateTMatrix();
}
