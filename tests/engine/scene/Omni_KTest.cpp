/*
 * Checks the projection an omni holds once its node is placed, the cone that InFrustrum hands out,
 * the omnis that SetOmnis picks for a drawn box, and the fallback when a material animation is
 * missing. OmniScene registers the classes and makes the objects. A test sets the omni's fields
 * first and then calls Place, because the results are read straight afterwards. Expected values
 * come from geometry worked out by hand or from the node's world matrix.
 */
#include "engine/scene/Omni_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/SystemDatas_K.h"
#include "engine/program/Globals.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/MaterialAnim_K.h"
#include "tests/support/SceneScope.h"

namespace omni_ktest {

namespace {

constexpr float kPi = 3.14159265f;

// A scene with the omni's classes and the material classes that the system
// data builds its defaults from.
struct OmniScene {
  OmniScene() {
    scene.cm().RegisterClass("Omni_K", "Object_K", Omni_K::NewObject);
    scene.cm().RegisterClass("MaterialAnim_K", "BaseObject_K", MaterialAnim_K::NewObject);
    scene.cm().RegisterClass("Material_K", "BaseObject_K", Material_K::NewObject);
  }
  Omni_K* NewOmni(const char* name) {
    const BaseObject_KHdl h = scene.cm().NewObject(Name_K("Omni_K"), Name_K(name));
    ObjectSystemScope::Roots().push_back(h);
    return dynamic_cast<Omni_K*>(scene.cm().GetPtr(h));
  }
  MaterialAnim_K* NewAnim(const char* name) {
    const BaseObject_KHdl h = scene.cm().NewResource(Name_K("MaterialAnim_K"), Name_K(name));
    ObjectSystemScope::Roots().push_back(h);
    auto* a = dynamic_cast<MaterialAnim_K*>(scene.cm().GetPtr(h));
    const BaseObject_KHdl m = scene.cm().NewResource(Name_K("Material_K"), Name_K((std::string(name) + "_M").c_str()));
    ObjectSystemScope::Roots().push_back(m);
    a->SetMaterial(Material_KHdl(m));
    return a;
  }
  // A node placed at p, turned by q and scaled by s, carrying the omni.
  Node_K* Place(Omni_K* omni, const Vec3f& p, const Quat& q = Quat(0, 0, 0, 1), float s = 1.0f) {
    Node_K* n = scene.NewNode("OMNI_NODE");
    n->SetTranslation(p);
    n->SetRotation(q);
    n->SetScale(s);
    if (omni) n->SetObject(omni);
    // The transform and the omni are set before these two calls, and the tests read the projection
    // as soon as Place returns. After a change of angle they call Place again.
    n->Changed();
    n->InitNode(false);
    return n;
  }
  SceneScope scene;
};

// The stored projection is for column vectors: clip = projection x (p, 1).
Vec4f Project(const Mat4x4& m, const Vec3f& p) {
  float c[4];
  for (int i = 0; i < 4; ++i) c[i] = m.m[i][0] * p.x + m.m[i][1] * p.y + m.m[i][2] * p.z + m.m[i][3];
  return {c[0], c[1], c[2], c[3]};
}

Quat AboutY(float a) { return Quat(0, std::sin(a / 2), 0, std::cos(a / 2)); }

TEST(Omni_KTest, TheProjectionMapsTheConeAlongTheNegativeZAxisOntoTheTexture) {
  OmniScene s;
  Omni_K* omni = s.NewOmni("spot");
  omni->SetEnd(20);
  struct Case {
    const char* what;
    float angle;
    Quat rot;
    // The point, as a distance along the look direction and sideways offsets
    // in units of that distance times tan(angle / 2): right, up.
    float depth, right, up;
    // Texture coordinates have 0.5 on the axis, and v grows downwards, so the upper edge is 0.
    // Half way left gives 0.5 - 0.5 x 0.5 = 0.25 at any depth.
    float u, v;
  } cases[] = {
      {"on the axis", 1.0f, Quat(0, 0, 0, 1), 5, 0, 0, 0.5f, 0.5f},
      {"on the right edge of the cone", 1.0f, Quat(0, 0, 0, 1), 5, 1, 0, 1.0f, 0.5f},
      {"on the upper edge of the cone", 1.0f, Quat(0, 0, 0, 1), 5, 0, 1, 0.5f, 0.0f},
      {"half way left, further away", 0.5f, Quat(0, 0, 0, 1), 12, -0.5f, 0, 0.25f, 0.5f},
      {"a node turned a quarter about y", 1.0f, AboutY(kPi / 2), 5, 1, 0, 1.0f, 0.5f},
  };
  const Vec3f at(3, 4, 5);
  for (const Case& c : cases) {
    omni->angle = c.angle;
    Node_K* node = s.Place(omni, at, c.rot);
    const Mat4x4& w = node->GetWorldMatrix();
    // Row 2 is the node's z axis and the light looks against it. World y can serve as up because
    // the cases turn the node about y only.
    const Vec3f look = w.GetRow3(2) * -1.0f, up(0, 1, 0);
    // For the unturned node look is (0, 0, -1) and this gives (-1, 0, 0), so the right edge lies
    // towards negative x.
    const Vec3f right = up ^ look;  // left-handed: up x forward
    // Half the cone's width at this depth: angle 1 at depth 5 gives tan(0.5) x 5, about 2.73, so
    // an offset of 1 lands on the edge.
    const float t = std::tan(c.angle / 2) * c.depth;
    const Vec3f p = at + look * c.depth + right * (c.right * t) + up * (c.up * t);
    const Vec4f clip = Project(omni->projection, p);
    ASSERT_GT(clip.w, 0.0f) << c.what;
    EXPECT_NEAR(clip.x / clip.w, c.u, 1e-4f) << c.what;
    EXPECT_NEAR(clip.y / clip.w, c.v, 1e-4f) << c.what;
    EXPECT_NEAR(clip.w, c.depth, 1e-3f) << c.what;  // w is the depth along the look
  }
  // Depth runs from 0 at the near plane to 1 at the reach.
  omni->angle = 1.0f;
  s.Place(omni, Vec3f(0, 0, 0));
  const Vec4f far = Project(omni->projection, Vec3f(0, 0, -20));
  EXPECT_NEAR(far.z / far.w, 1.0f, 1e-4f);
  const Vec4f near = Project(omni->projection, Vec3f(0, 0, -0.1f));
  EXPECT_NEAR(near.z / near.w, 0.0f, 1e-4f);
}

TEST(Omni_KTest, AnAngleWithoutAPerspectiveStillGivesAFiniteProjection) {
  OmniScene s;
  Omni_K* omni = s.NewOmni("flat");
  // Angle 0 gives a cone of no width, kPi a half angle whose tangent is unbounded, and the other
  // two lie outside the range of a cone.
  for (float angle : {0.0f, -1.0f, kPi, 10.0f}) {
    omni->angle = angle;
    s.Place(omni, Vec3f(1, 1, 1));
    for (const auto& row : omni->projection.m)
      for (float f : row) EXPECT_TRUE(std::isfinite(f)) << "angle " << angle;
  }
}

TEST(Omni_KTest, InFrustrumGivesASpotItsConeAndAPlainOmniNone) {
  OmniScene s;
  struct Case {
    const char* what;
    bool spot;
    float angle;
    float scale;
    bool viewSpace;
    Vec3f direction;
    // Squared sine and cosine of the whole angle, not of the half angle the projection uses, and
    // the inverse of the sine. For pi / 6 the sine is 0.5, hence 0.25, 0.75 and 2. For angle 0 the
    // inverse is expected as 0, not infinity.
    float sin2, cos2, invSin;
  } cases[] = {
      {"plain omni", false, 0.5f, 1, false, {0, 0, 0}, 0, 0, 0},
      {"spot", true, kPi / 6, 1, false, {0, 0, -1}, 0.25f, 0.75f, 2.0f},
      {"spot of a scaled node", true, kPi / 2, 2, false, {0, 0, -1}, 1, 0, 1},
      {"spot in view space", true, kPi / 6, 1, true, {-1, 0, 0}, 0.25f, 0.75f, 2.0f},
      {"spot of no angle", true, 0, 1, false, {0, 0, -1}, 0, 1, 0},
  };
  for (const Case& c : cases) {
    Omni_K* omni = s.NewOmni("o");
    omni->SetFlags(c.spot ? omni->GetFlags() | Omni_K::OMNI_SPOT : omni->GetFlags() & ~Omni_K::OMNI_SPOT);
    omni->angle = c.angle;
    // Only z counts as the range: 3 squared is 9, and a node scale of 2 makes it 36. The different
    // x and y would show up if they were used instead.
    omni->kept = Vec3f(7, 8, 3);
    Node_K* node = s.Place(omni, Vec3f(1, 2, 3), Quat(0, 0, 0, 1), c.scale);
    DrawInfo_K info;
    // A view turned a quarter about y: world -z reads as view -x.
    AboutY(kPi / 2).GetMatrix(info.viewMatrix);
    if (c.viewSpace) info.flags |= DrawInfo_K::DI_VIEW_SPACE;
    OmniFrust_K f;
    const Sphere_K object(Vec3f(0, 0, 0), 2);
    Omni_K::InFrustrum(info, object, node, omni, f, 5);
    EXPECT_EQ(f.node, node) << c.what;
    EXPECT_EQ(f.omni, omni) << c.what;
    EXPECT_EQ(f.flag, 5) << c.what;
    EXPECT_FLOAT_EQ(f.sphere.radius, 2) << c.what;
    // The position is expected in world space in the view space case too; only the direction is
    // turned.
    EXPECT_NEAR(f.position.x, 1, 1e-5f) << c.what;
    EXPECT_NEAR(f.position.z, 3, 1e-5f) << c.what;
    EXPECT_NEAR(f.range2, 9 * c.scale * c.scale, 1e-3f) << c.what;
    // A spot's direction keeps the length of the node's axis, so scale 2 expects (0, 0, -2) and
    // not a unit vector.
    const Vec3f d = c.direction * (c.spot ? c.scale : 1.0f);
    EXPECT_NEAR(f.direction.x, d.x, 1e-4f) << c.what;
    EXPECT_NEAR(f.direction.y, d.y, 1e-4f) << c.what;
    EXPECT_NEAR(f.direction.z, d.z, 1e-4f) << c.what;
    EXPECT_NEAR(f.sin2, c.sin2, 1e-5f) << c.what;
    EXPECT_NEAR(f.cos2, c.cos2, 1e-5f) << c.what;
    EXPECT_NEAR(f.invSin, c.invSin, 1e-4f) << c.what;
    EXPECT_TRUE(std::isfinite(f.invSin)) << c.what;
  }
}

// The drawn node's box is the unit cube around its origin; omnis of reach 1
// stand along x in world space.
TEST(Omni_KTest, SetOmnisTestsEachOmniAgainstTheDrawnNodesBoxInItsOwnSpace) {
  OmniScene s;
  struct Case {
    const char* what;
    Vec3f nodeAt;
    float nodeScale;
    std::vector<float> omniX;
    // Indices into info.omnis, in rising order. In the first case the box ends at 1: an omni at
    // 1.9 with reach 1 gets to 0.9 and touches, one at 2.1 gets only to 1.1.
    std::vector<long> expected;
  } cases[] = {
      {"near the box touch, far ones do not", {0, 0, 0}, 1, {1.9f, 2.1f, -1.5f}, {0, 2}},
      {"the box moves with its node", {10, 0, 0}, 1, {1.9f, 8.2f, 11.9f}, {1, 2}},
      {"a scaled node has a larger box", {0, 0, 0}, 2, {2.9f, 3.1f}, {0}},
  };
  for (const Case& c : cases) {
    Node_K* node = s.Place(nullptr, c.nodeAt, Quat(0, 0, 0, 1), c.nodeScale);
    DrawInfo_K info;
    info.node = node;
    for (float x : c.omniX) {
      DrawOmni_K& d = info.omnis[info.nbOmnis++];
      d.center = {x, 0, 0};
      d.radius = 1;
      d.flags = 1;
    }
    Box_K box{};
    box.m[0][0] = box.m[1][1] = box.m[2][2] = 1;
    // The fourth row acts as half extents, not as a centre: the box spans -1 to 1, and the omni at
    // 2.1 would touch one that spanned 0 to 2.
    box.m[3][0] = box.m[3][1] = box.m[3][2] = 1;
    long out[Omni_K::kMaxPerObject] = {-1, -1, -1};
    const long n = Omni_K::SetOmnis(box, info, true, 1, 0, out);
    EXPECT_EQ(std::vector<long>(out, out + n), c.expected) << c.what;
  }
  // A sphere off a corner of the box by more than its reach along the
  // diagonal, though within reach along each axis alone.
  Node_K* node = s.Place(nullptr, Vec3f(0, 0, 0));
  DrawInfo_K info;
  info.node = node;
  // Each axis is 0.8 past the corner, within the reach of 1, but the distance is the square root
  // of 3 x 0.64, about 1.39.
  info.omnis[0].center = {1.8f, 1.8f, 1.8f};
  info.omnis[0].radius = 1;
  info.omnis[0].flags = 1;
  info.nbOmnis = 1;
  Box_K box{};
  box.m[0][0] = box.m[1][1] = box.m[2][2] = 1;
  box.m[3][0] = box.m[3][1] = box.m[3][2] = 1;
  long out[Omni_K::kMaxPerObject];
  EXPECT_EQ(Omni_K::SetOmnis(box, info, true, 1, 0, out), 0);
  // Now 0.5 past on each axis, about 0.87 along the diagonal, so the sphere touches.
  info.omnis[0].center = {1.5f, 1.5f, 1.5f};
  EXPECT_EQ(Omni_K::SetOmnis(box, info, true, 1, 0, out), 1);
  // Only the local form exists: another use chooses nothing.
  EXPECT_EQ(Omni_K::SetOmnis(box, info, false, 1, 0, out), 0);
}

TEST(Omni_KTest, TheMaterialAnimationComesFromItsLinkOrFallsBackToTheDefault) {
  OmniScene s;
  SystemDatas_K datas;
  struct Guard {
    SystemDatas_K* old;
    // The guard is declared after datas and so destroyed before it, which puts the old pointer
    // back while datas still exists, even when an ASSERT leaves the test early.
    ~Guard() { gData.SystemDatas = old; }
  } guard{gData.SystemDatas};
  gData.SystemDatas = &datas;
  MaterialAnim_K* dflt = datas.GetDefaultMaterialAnim().GetPtr();
  ASSERT_NE(dflt, nullptr);
  MaterialAnim_K* glow = s.NewAnim("GLOW");

  Omni_K* fresh = s.NewOmni("fresh");
  EXPECT_EQ(fresh->GetMaterialAnim().GetPtr(), dflt);

  struct Case {
    const char* what;
    uint32_t link;
    MaterialAnim_K* expected;
  } cases[] = {
      {"a loaded animation", Name_K("GLOW").id, glow},
      {"a name that is not loaded", Name_K("NOTHING").id, dflt},
      {"no link", 0, dflt},
  };
  for (const Case& c : cases) {
    Omni_K* omni = s.NewOmni("o");
    omni->materialAnimLink = c.link;
    omni->EndLoad();
    omni->AfterEndLoad();
    EXPECT_EQ(omni->GetMaterialAnim().GetPtr(), c.expected) << c.what;
    EXPECT_EQ(omni->GetMaterial().GetPtr(), c.expected->GetMaterial().GetPtr()) << c.what;
  }
  // A handle that no longer names an object falls back as well.
  Omni_K* omni = s.NewOmni("o");
  omni->SetMaterialAnim(MaterialAnim_KHdl());
  EXPECT_EQ(omni->GetMaterialAnim().GetPtr(), dflt);
}

}  // namespace

}  // namespace omni_ktest
