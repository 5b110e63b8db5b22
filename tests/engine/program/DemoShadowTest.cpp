// The demo boxes' shadows in the real program on the GL device: with the
// lamp moved beside Box3, the shadow volume of the box's caster marks what
// lies inside it in the destination alpha, and the shadow resolve darkens
// exactly that, the ground beside the box too; what lies outside the volume
// keeps its light.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/render/gc/LodGCData_K.h"
#include "engine/render/gc/MeshDataGC_K.h"
#include "engine/scene/Node_K.h"
#include "tests/support/GlDemoFixture.h"
#include "tools/demodisc/DemoLedge.h"
#include "tools/demodisc/DemoLights.h"

namespace demoshadowtest {

namespace {

class DemoShadowTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    StartOnGl("shadow", false);
    if (HasFatalFailure()) return;
    RunUntilShown();
  }
  // The pixel (R, G, B, A) of a picture where the world point p is seen,
  // or an empty vector when p is off the viewport.
  std::vector<int> At(const std::vector<uint8_t>& picture, const Vec3f& p) const {
    auto* renderer = dynamic_cast<GCRenderer_K*>(gData.MainRdr);
    const Vec3f eye = renderer->GetWorldToCam().TransformPoint(p);
    const float (*P)[4] = renderer->GetProjection();
    // The camera looks down its -z: w grows with the distance in front.
    const float cx = P[0][0] * eye.x + P[0][1] * eye.y + P[0][2] * eye.z + P[0][3];
    const float cy = P[1][0] * eye.x + P[1][1] * eye.y + P[1][2] * eye.z + P[1][3];
    const float cw = P[3][0] * eye.x + P[3][1] * eye.y + P[3][2] * eye.z + P[3][3];
    const long x = static_cast<long>((cx / cw + 1) * 0.5f * vw), y = static_cast<long>((1 - cy / cw) * 0.5f * vh);
    if (x < 0 || x >= vw || y < 0 || y >= vh || picture.size() != static_cast<std::size_t>(vw * vh * 4)) return {};
    const uint8_t* q = &picture[static_cast<std::size_t>((y * vw + x) * 4)];
    return {q[0], q[1], q[2], q[3]};
  }
  static int Sum(const std::vector<int>& c) { return c[0] + c[1] + c[2]; }
  // With KALVU_KEEP_SHOTS naming a folder, the picture is kept there as a
  // PAM (RGBA, rows from the top) to look at.
  void Keep(const std::vector<uint8_t>& picture, const char* name) const {
    const char* keep = std::getenv("KALVU_KEEP_SHOTS");
    if (!keep) return;
    std::ofstream out(std::string(keep) + "/" + name + ".pam", std::ios::binary);
    out << "P7\nWIDTH " << vw << "\nHEIGHT " << vh << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    out.write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
  }
};

TEST_F(DemoShadowTest, Box3sVolumeDarkensWhatLiesInsideItAndNothingBesideIt) {
  Node_K* box = NodeOf("Box3");
  Node_K* caster = NodeOf(DemoLedge::kCaster);
  Node_K* lamp = NodeOf(DemoLights::kLamp);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(caster, nullptr);
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(caster->GetParent(), box);
  auto* data = dynamic_cast<LodGCData_K*>(caster->GetObjectDatas());
  ASSERT_NE(data, nullptr) << "Box3's caster carries no level-of-detail data to cast its shadow";
  auto* volume = dynamic_cast<MeshDataGC_K*>(data->GetFurther().GetPtr());
  ASSERT_NE(volume, nullptr) << "the caster's data has no shadow volume";

  // The box moved into the middle of a lit ground cell (the cells west of
  // its place are black), and the lamp east of it, a little above and north:
  // the light reaches the box from +x, and no face of it is edge-on.
  const Vec3f centre(5, 2, 25);
  box->SetFromWorldTrans(centre);
  box->Changed();
  box->InitNode(false);
  lamp->SetFromWorldTrans(centre + Vec3f(6, 4, 1));
  lamp->Changed();
  lamp->InitNode(false);
  const Vec3f eye = centre + Vec3f(0, 22, -12), target = centre + Vec3f(0, -2, 0);
  const std::vector<uint8_t> shadowed = DrawFrom(eye, target);
  Keep(shadowed, "shadow_on");
  // The box's caps and silhouette were built from the lamp's side.
  EXPECT_GT(volume->GetCapsCount(), 0);
  EXPECT_GT(volume->GetSilhouetteCount(), 0);
  data->SetFlags(data->GetFlags() | LodGCData_K::LDF_NO_SHADOW_CASTER);
  const std::vector<uint8_t> lit = DrawFrom(eye, target);
  Keep(lit, "shadow_off");
  data->SetFlags(data->GetFlags() & ~LodGCData_K::LDF_NO_SHADOW_CASTER);

  // The volume is the box's lit faces (top, east, north) pushed away from
  // the lamp by one unit of the caster's space, 8 here: the south face lies
  // inside it, and so does the ground west of the box, in its shadow; the
  // ground east of the box, toward the lamp, and south of it does not.
  const float half = 3.5f / 1.7320508f;
  struct Probe {
    const char* what;
    Vec3f at;
    bool shadowed;
  } probes[] = {
      {"the south face's upper east corner", centre + Vec3f(half - 0.4f, half - 0.3f, -half), true},
      {"the south face's lower west corner", centre + Vec3f(-half + 0.5f, -half + 0.5f, -half), true},
      {"the ground west of the box", Vec3f(centre.x - half - 0.5f, 0, centre.z - 0.6f * half), true},
      {"the ground east of the box", Vec3f(centre.x + half + 0.5f, 0, centre.z - 0.6f * half), false},
      {"the ground south of the box", Vec3f(centre.x, 0, centre.z - half - 1.0f), false},
  };
  for (const Probe& p : probes) {
    const std::vector<int> on = At(shadowed, p.at), off = At(lit, p.at);
    ASSERT_EQ(on.size(), 4u) << p.what;
    ASSERT_EQ(off.size(), 4u) << p.what;
    // The resolve takes 0.1 grey (about 25 a channel) from what the mask
    // holds and leaves the rest as it was.
    if (p.shadowed)
      EXPECT_LT(Sum(on), Sum(off) - 45) << p.what << ": " << Sum(on) << " vs " << Sum(off);
    else
      EXPECT_NEAR(Sum(on), Sum(off), 6) << p.what;
  }
}

}  // namespace

}  // namespace demoshadowtest
