/*
 * Builds small skeletons in memory, attaches the bone manipulator to them and compares what its
 * Update leaves behind with known answers. A scope object loads a skeleton record, creates the
 * manipulator with its node and skeleton set, and activates it. The tests then step it frame by
 * frame and read its descriptors, the bones' rotations or the substep count. Tests that need a
 * still target reset the bone and update the skeleton before each manipulator update, because the
 * manipulator writes its result into that same bone. Tip motion is measured against a closed-form
 * balance and against a GSL integration of the same spring.
 */
#include "engine/animation/DynamicAnim2_K.h"

#include <gtest/gtest.h>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_odeiv2.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/geometry/UserDefine_K.h"
#include "engine/scene/Node_K.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/SkelScope.h"

namespace dynamicanim2_ktest {

TEST(DynamicAnim2_KTest, ABoneIsDynamicByItsTextOrByADynNodeId) {
  SkelScope s;
  struct Case {
    const char* text;  // null: no text
    long nodeId;
    bool dynamic;
  };
  // The keyword counts at the start of the text or right after a semicolon, is case sensitive, and
  // may run on, as in DYNAMICON_SOFT. A leading space defeats it. Node ids 38 to 53 count without
  // a text, with 37 and 54 as the nearest misses, and an empty text does not cancel an id in that
  // range.
  const Case cases[] = {
      {"DYNAMICON", 5, true},        {"MASS 3;DYNAMICON_SOFT", 70, true}, {"DYN_VCOL 20", 5, false},
      {" DYNAMICON", 5, false},      {"dynamicon", 5, false},             {nullptr, 38, true},
      {nullptr, 42, true},           {nullptr, 53, true},                 {nullptr, 37, false},
      {nullptr, 54, false},          {"", 53, true},
  };
  BoneNode_K* bone = BoneNode_K::NewBlock(1);
  int n = 0;
  for (const Case& c : cases) {
    BaseObject_KHdl h;
    // A null text leaves the handle as constructed, so SetUserDefine takes away the previous row's
    // text. The empty string is a different case: a text object is attached, but its command has
    // length zero.
    if (c.text) {
      const std::string name = "TEXT" + std::to_string(n);
      auto* text = static_cast<UserDefine_K*>(s.Resource("UserDefine_K", name.c_str()));
      text->GetCmd().SetText(c.text, static_cast<long>(std::strlen(c.text)));
      h = text->GetHandle();
    }
    bone->SetUserDefine(h);
    EXPECT_EQ(DynamicAnim2_K::IsNodeDynamic(bone, c.nodeId), c.dynamic) << (c.text ? c.text : "-") << " " << c.nodeId;
    ++n;
  }
  EXPECT_FALSE(DynamicAnim2_K::IsNodeDynamic(nullptr, 40));
  BoneNode_K::DeleteBlock(bone);
}

TEST(DynamicAnim2_KTest, ASkeletonIsDynamicWhenOneOfItsBonesIs) {
  SkelScope s;
  SkelRecord plain;
  const int root = plain.AddBone(Name_K("SOL").id, -1);
  plain.AddBone(Name_K("TETE").id, root);
  // The copy is taken before the extra bone is added, so the two skeletons differ in DYN16 alone
  // and that bone must account for the different answers.
  SkelRecord tail = plain;
  tail.AddBone(Name_K("DYN16").id, 1);
  EXPECT_FALSE(DynamicAnim2_K::IsSkelDynamic(s.Load("PLAIN", plain)));
  EXPECT_TRUE(DynamicAnim2_K::IsSkelDynamic(s.Load("TAIL", tail)));
  EXPECT_FALSE(DynamicAnim2_K::IsSkelDynamic(nullptr));
}

namespace {

uint32_t Id(const char* s) { return Name_K(s).id; }

// A skeleton scope with the manipulator's class, a node, and skeletons whose
// bones may carry user-define texts.
class DynScope : public SkelScope {
 public:
  // The class has to be registered before Dyn can create an object of it by name. The one node is
  // shared by the manipulators of a scope, so moving it affects them all.
  DynScope() {
    cm().RegisterClass("DynamicAnim2_K", "BaseObject_K", DynamicAnim2_K::NewObject);
    node = scene().NewNode("CHARACTER");
  }
  // The record's bones with the given texts (by file index), loaded and composed.
  Skel_K* Load(SkelRecord r, const std::vector<std::pair<int, const char*>>& texts = {}) {
    // A bone refers to its text by the id of the text's name, so the resource is created before
    // the skeleton is loaded. The running counter keeps names distinct when one test loads several
    // skeletons.
    for (const auto& [bone, text] : texts) {
      const std::string name = "TEXT" + std::to_string(texts_++);
      auto* t = static_cast<UserDefine_K*>(Resource("UserDefine_K", name.c_str()));
      t->GetCmd().SetText(text, static_cast<long>(std::strlen(text)));
      r.bones[static_cast<std::size_t>(bone)].userDefine = Id(name.c_str());
    }
    Skel_K* k = SkelScope::Load(("SKEL" + std::to_string(skels_++)).c_str(), r);
    if (k) k->Update();
    return k;
  }
  DynamicAnim2_K* Dyn(Skel_K* k, bool active = true) {
    const BaseObject_KHdl h = cm().NewObject(Name_K("DynamicAnim2_K"), Name_K("DYN"));
    ObjectSystemScope::Roots().push_back(h);
    auto* d = dynamic_cast<DynamicAnim2_K*>(cm().GetPtr(h));
    d->SetNode(node);
    d->SetSkel(k);
    if (active) d->Activate();
    return d;
  }
  // The root matrix is refreshed along with the translation, so the manipulator's next Update can
  // measure the node's movement from it.
  void MoveNode(const Vec3f& p) {
    node->SetTranslation(p);
    node->UpdateRootTM();
  }

  Node_K* node = nullptr;

 private:
  int texts_ = 0;
  int skels_ = 0;
};

// SOL at the origin, HIPS one up, and a tail of `n` bones of 0.5 going back
// from the hips (DYN1 first), ended by a bone that is not dynamic.
SkelRecord Tail(int n, const char* const* names = nullptr) {
  static const char* const kDyn[] = {"DYN1", "DYN2", "DYN3", "DYN4"};
  SkelRecord r;
  const int sol = r.AddBone(Id("SOL"), -1);
  int at = r.AddBone(Id("HIPS"), sol, 0, 1, 0);
  // The first bone sits on the hips and each later one 0.5 behind its parent. Tail bone i
  // therefore has file index 2 + i and the end bone 2 + n, and the tests use these indices to
  // attach texts.
  for (int i = 0; i < n; ++i) at = r.AddBone(Id((names ? names : kDyn)[i]), at, 0, 0, i == 0 ? 0.0f : -0.5f);
  // The end bone gives the last dynamic bone a child 0.5 away, and so a length and a direction.
  r.AddBone(Id("TAIL_END"), at, 0, 0, -0.5f);
  return r;
}

// Every bone's local rotation, to see whether a frame changed anything.
std::vector<Quat> Rotations(const Skel_K* k) {
  std::vector<Quat> out;
  for (long i = 0; i < k->GetNbNodes(); ++i)
    if (const BoneNode_K* b = k->GetBoneNode(i)) out.push_back(b->GetRotation());
  return out;
}

// Compares bit for bit, so even a rotation rewritten with a rounding difference counts as a
// change. The sizes are compared first, which keeps memcmp within both arrays.
bool Same(const std::vector<Quat>& a, const std::vector<Quat>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Quat)) == 0;
}

}  // namespace

TEST(DynamicAnim2_KTest, KeywordsSetTheirFieldsByPrefixWithinTheCommandsLength) {
  struct Case {
    const char* command;
    long length;  // -1: the whole text
    float NodeDesc_K::*field;
    int index;  // into the filters, else -1
    float want;
  };
  // Most values are percentages, so 30 gives 0.3, while DYN_VCOL counts thousandths, so 25 gives
  // 0.025. Filters are held between 0 and 1 and viscosity is cut at 1, but tension has a floor of
  // 0 and passes 250 through as 2.5. The space before the number is optional, and a missing number
  // reads as 0.
  const Case cases[] = {
      {"DYN_XFILTER 250", -1, nullptr, 0, 1.0f},     {"DYN_YFILTER 30", -1, nullptr, 1, 0.3f},
      {"DYN_ZFILTER -4", -1, nullptr, 2, 0.0f},      {"DYN_TENSION -5", -1, &NodeDesc_K::tension, -1, 0.0f},
      {"DYN_TENSION 250", -1, &NodeDesc_K::tension, -1, 2.5f},
      {"DYN_TENSION50", -1, &NodeDesc_K::tension, -1, 0.5f},
      {"DYN_TENSION   7", -1, &NodeDesc_K::tension, -1, 0.07f},
      {"DYN_TENSION 50", 11, &NodeDesc_K::tension, -1, 0.0f},  // the value lies past the command
      {"DYN_MOVETENSION 40", -1, &NodeDesc_K::moveTension, -1, 0.4f},
      {"DYN_PARENTTENSION 10", -1, &NodeDesc_K::parentTension, -1, 0.1f},
      {"DYN_VCOL 25", -1, &NodeDesc_K::groundClearance, -1, 0.025f},
      {"DYN_WINDPOW 300", -1, &NodeDesc_K::windPower, -1, 3.0f},
      {"DYN_EXTPOW 0", -1, &NodeDesc_K::externalPower, -1, 0.0f},
      {"DYN_MVRATIO 150", -1, &NodeDesc_K::moveRatio, -1, 1.5f},
      {"DYN_VISCOSITY 120", -1, &NodeDesc_K::viscosity, -1, 1.0f},
      {"DYN_VISCOSITY", -1, &NodeDesc_K::viscosity, -1, 0.0f},
  };
  for (const Case& c : cases) {
    NodeDesc_K d;
    // The explicit length matters for the row with 11: DYN_TENSION is exactly 11 characters, so
    // the 50 behind it must not be read even though it is there in memory.
    const unsigned long n = c.length < 0 ? std::strlen(c.command) : static_cast<unsigned long>(c.length);
    EXPECT_TRUE(d.ReadCommand(c.command, n)) << c.command;
    const float got = c.index >= 0 ? d.filter[c.index] : d.*c.field;
    EXPECT_FLOAT_EQ(got, c.want) << c.command;
  }
  NodeDesc_K d;
  EXPECT_TRUE(d.ReadCommand("DYN_VCOL 25", 11));
  EXPECT_EQ(d.groundCollision, 1);
  EXPECT_TRUE(d.ReadCommand("DYN_STATICROTATION", 18));
  EXPECT_EQ(d.staticRotation, 1);
  // Near misses: a shortened keyword, lower case, a leading space, and the keyword that marks a
  // bone dynamic but sets no field. Each must be refused and leave the tension at its default of
  // 0.1.
  for (const char* other : {"DYN_TENS 5", "dyn_tension 5", " DYN_TENSION 5", "DYNAMICON"}) {
    NodeDesc_K e;
    EXPECT_FALSE(e.ReadCommand(other, std::strlen(other))) << other;
    EXPECT_FLOAT_EQ(e.tension, 0.1f) << other;
  }
}

TEST(DynamicAnim2_KTest, TheDescriptorsPutParentsFirstShareTheMoveRatioAndPickTheSubstep) {
  DynScope s;
  // A tail whose root bone has the highest id, so rising ids put children first.
  const char* const reversed[] = {"DYN3", "DYN2"};
  SkelRecord two = Tail(2, reversed);
  // An ear made dynamic by its text.
  two.AddBone(Id("EAR_LEFT"), 1, 0.2f, 0.3f, 0);
  // The parent index is computed before the tip is appended, so it names EAR_LEFT. With two tail
  // bones that is file index 5, the index the text below is attached to.
  two.AddBone(Id("EAR_LEFT_TIP"), static_cast<int>(two.bones.size()) - 1, 0, 0.2f, 0);
  // The texts ask for move ratios of 0.5 and 1.5 and the middle bone asks for none, yet all three
  // descriptors must end with 1.0, which is the mean of 0.5, 1 and 1.5.
  Skel_K* k2 = s.Load(two, {{2, "DYN_MVRATIO 50"}, {5, "DYNAMICON;DYN_MVRATIO 150;DYN_TENSION 20"}});
  ASSERT_NE(k2, nullptr);
  DynamicAnim2_K* d = s.Dyn(k2);
  ASSERT_EQ(d->GetNbDynamicNodes(), 3);
  const auto& descs = d->GetDescs();
  ASSERT_EQ(descs.GetSize(), 3);
  for (long i = 0; i < descs.GetSize(); ++i) {
    EXPECT_FLOAT_EQ(descs[i].moveRatio, 1.0f) << i;
    // A negative index means that the parent bone has no descriptor. Otherwise the parent comes
    // earlier in the array, so one forward pass handles each parent before its children.
    if (descs[i].parentDesc >= 0) {
      EXPECT_LT(descs[i].parentDesc, i);
      EXPECT_EQ(descs[descs[i].parentDesc].bone, descs[i].parentBone);
    }
  }
  const BoneNode_K* dyn3 = k2->FindNodeByName(Name_K("DYN3"));
  const BoneNode_K* dyn2 = k2->FindNodeByName(Name_K("DYN2"));
  long at3 = -1, at2 = -1;
  for (long i = 0; i < descs.GetSize(); ++i) {
    if (descs[i].bone == dyn3) at3 = i;
    if (descs[i].bone == dyn2) at2 = i;
    if (descs[i].bone->GetName() == Name_K("EAR_LEFT")) {
      EXPECT_FLOAT_EQ(descs[i].tension, 0.2f);
      EXPECT_NEAR(descs[i].length, 0.2f, 1e-6f);
    }
  }
  ASSERT_GE(at3, 0);
  EXPECT_GT(at2, at3);
  EXPECT_EQ(descs[at2].parentDesc, at3);
  // A frame of 1/30, about 0.033, fits into one substep of 0.05.
  EXPECT_FLOAT_EQ(d->GetSubstep(), 0.05f);
  d->Update(1.0f / 30);
  EXPECT_EQ(d->GetLastSubsteps(), 1);

  Skel_K* k3 = s.Load(Tail(3));
  DynamicAnim2_K* d3 = s.Dyn(k3);
  // This skeleton also has three dynamic bones, so their number alone does not pick the substep:
  // here they form one chain of three, above the longest chain was two. At 0.012 a frame of 0.033
  // needs 2.8 substeps, rounded up to 3.
  EXPECT_FLOAT_EQ(d3->GetSubstep(), 0.012f);
  d3->Update(1.0f / 30);
  EXPECT_EQ(d3->GetLastSubsteps(), 3);

  // No dynamic bone: nothing to step.
  SkelRecord plain;
  plain.AddBone(Id("SOL"), -1);
  DynamicAnim2_K* none = s.Dyn(s.Load(plain));
  EXPECT_EQ(none->GetNbDynamicNodes(), 0);
  none->Update(1.0f / 30);
}

TEST(DynamicAnim2_KTest, ForcesAreHeldFourOfAKindWhileActiveForOneUpdate) {
  DynScope s;
  Skel_K* k = s.Load(Tail(1));
  DynamicAnim2_K* d = s.Dyn(k);
  for (int i = 0; i < 5; ++i) {
    // The fifth of a kind is dropped, and says so.
    EXPECT_EQ(d->AddConicForce(Vec3f(0, 0, 0), Vec3f(0, 1, 0), 1, 0.9f, 0.5f, 1, 2), i < 4) << i;
    EXPECT_EQ(d->AddSphericForce(Sphere_K(Vec3f(0, 0, 0), 1), 1, 99), i < 4) << i;
  }
  EXPECT_EQ(d->GetNbConicForces(), 4);
  EXPECT_EQ(d->GetNbSphericForces(), 4);
  // One update uses up both lists, so a force that should last has to be added again before each
  // frame.
  d->Update(1.0f / 30);
  EXPECT_EQ(d->GetNbConicForces(), 0);
  EXPECT_EQ(d->GetNbSphericForces(), 0);
  // While inactive, the manipulator refuses forces and its counts stay at zero, so nothing is
  // stored up for a later activation.
  d->Deactivate();
  EXPECT_FALSE(d->AddConicForce(Vec3f(0, 0, 0), Vec3f(0, 1, 0), 1, 0.9f, 0.5f, 1, 2));
  EXPECT_FALSE(d->AddSphericForce(Sphere_K(Vec3f(0, 0, 0), 1), 1, 0));
  EXPECT_EQ(d->GetNbConicForces(), 0);
  EXPECT_EQ(d->GetNbSphericForces(), 0);

  // A sphere round the tail's tip pushes it away from the centre; the same
  // frame without it leaves the tip where the springs hold it.
  const auto tipAfter = [&](bool pushed) {
    // Each run gets its own skeleton and manipulator, so the two results differ by the sphere
    // alone. The first update puts the tip on its target, and the force acts in the second.
    Skel_K* t = s.Load(Tail(1));
    DynamicAnim2_K* a = s.Dyn(t);
    a->Update(1.0f / 30);
    // The tip rests near (0, 1, -0.5), which is 0.2 behind the centre and inside the radius of
    // 0.5, so the push goes toward negative z.
    if (pushed) a->AddSphericForce(Sphere_K(Vec3f(0, 1, -0.3f), 0.5f), 200, 0);
    a->Update(1.0f / 30);
    return a->GetDescs()[0].tipPosition;
  };
  const Vec3f still = tipAfter(false), pushed = tipAfter(true);
  EXPECT_LT(pushed.z, still.z - 1e-3f);
}

TEST(DynamicAnim2_KTest, FramesThatMustChangeNothingChangeNothing) {
  DynScope s;
  SkelRecord r = Tail(2);
  Skel_K* k = s.Load(r);
  DynamicAnim2_K* d = s.Dyn(k);
  d->Update(1.0f / 30);
  // The hips are turned 0.6 radians about z, which moves the tail's targets. A frame that did step
  // the tips would then show up in the rotations.
  k->FindNodeByName(Name_K("HIPS"))->SetRotation(Quat(0, 0, std::sin(0.3f), std::cos(0.3f)));
  k->Update();
  const std::vector<Quat> before = Rotations(k);
  const Vec3f wind = d->GetWind();
  // A frame this short must be skipped as a whole: the bones keep their rotations and the wind
  // does not advance.
  d->Update(0.00005f);
  EXPECT_TRUE(Same(before, Rotations(k)));
  EXPECT_EQ(d->GetWind(), wind);

  // The root's flag 0x200 suspends the bones; once it goes, the tips start
  // over from their targets.
  k->GetRoot()->EnableBoneFlag(0x200);
  for (int f = 0; f < 5; ++f) d->Update(1.0f / 30);
  EXPECT_TRUE(Same(before, Rotations(k)));
  // Clears this one bit and keeps the root's other flags.
  k->GetRoot()->SetBoneFlag(k->GetRoot()->GetBoneFlag() & ~0x200u);
  d->Update(1.0f / 30);
  EXPECT_EQ(d->GetNodeVelocity(), Vec3f(0, 0, 0));
  EXPECT_EQ(d->GetDescs()[0].prevTipPosition, d->GetDescs()[0].target);

  // A node that jumps faster than 20 per second restarts the tips too.
  s.MoveNode(Vec3f(2, 0, 0));
  d->Update(1.0f / 30);
  // Two units in 1/30 second is 60 per second, well over the limit. The velocity is still
  // reported, although the tips restart.
  EXPECT_GT(d->GetNodeVelocity().x, 20.0f);
  EXPECT_EQ(d->GetDescs()[0].prevTipPosition, d->GetDescs()[0].target);
  d->Update(1.0f / 30);
  EXPECT_EQ(d->GetNodeVelocity(), Vec3f(0, 0, 0));

  // With the ground normal left at zero, ground collision changes nothing.
  const auto run = [&](const char* text) {
    // By the scale above, 500 is a ground clearance of 0.5, large enough to show if the collision
    // ran. The rotations after one second must match those of the tail without a text bit for bit.
    Skel_K* t = text ? s.Load(Tail(2), {{2, text}}) : s.Load(Tail(2));
    DynamicAnim2_K* a = s.Dyn(t);
    for (int f = 0; f < 30; ++f) a->Update(1.0f / 30);
    return Rotations(t);
  };
  EXPECT_TRUE(Same(run(nullptr), run("DYN_VCOL 500")));
}

TEST(DynamicAnim2_KTest, AStillTipSettlesWhereTheSpringsBalanceGravity) {
  struct Case {
    const char* text;
    float tension, moveTension;
  };
  for (const Case& c : {Case{nullptr, 0.1f, 1.0f}, Case{"DYN_TENSION 50;DYN_MOVETENSION 200", 0.5f, 2.0f},
                        Case{"DYN_TENSION 0;DYN_MOVETENSION 30", 0.0f, 0.3f}}) {
    DynScope s;
    Skel_K* k = c.text ? s.Load(Tail(1), {{2, c.text}}) : s.Load(Tail(1));
    DynamicAnim2_K* d = s.Dyn(k);
    BoneNode_K* bone = k->FindNodeByName(Name_K("DYN1"));
    for (int f = 0; f < 600; ++f) {
      // The pose is put back to the identity each frame because Update turns the bone toward the
      // tip. Without this the sagging bone would set the next target and the sag would build up.
      // The 600 frames give 20 seconds to come to rest.
      bone->SetRotation(Quat(0, 0, 0, 1));
      k->Update();
      d->Update(1.0f / 30);
    }
    const NodeDesc_K& t = d->GetDescs()[0];
    // At rest the springs' pull equals gravity, so the sag is g over the total stiffness. The
    // defaults give 2000 * 0.1 + 200 * 1 = 400 and a sag of 0.0245; the last case has a stiffness
    // of 60 and sags 0.1635.
    const float sag = 9.81f / (2000 * c.tension + 200 * c.moveTension);
    EXPECT_NEAR(t.target.y - t.tipPosition.y, sag, 1e-4f) << (c.text ? c.text : "defaults");
    EXPECT_NEAR(t.tipPosition.z, t.target.z, 1e-5f);
    EXPECT_NEAR(t.tipPosition.x, t.target.x, 1e-6f);
    // The bone itself turns down toward the tip.
    const Vec3f end = k->FindNodeByName(Name_K("TAIL_END"))->GetWorldTranslation();
    // The bone turns but keeps its length of 0.5, so its end drops by 0.5 times the sine of the
    // angle to the tip. In the last case that is 0.155, a little less than the tip's own 0.1635.
    EXPECT_NEAR(end.y, 1 - 0.5f * sag / std::sqrt(0.25f + sag * sag), 1e-3f);
  }
}

namespace {

// The tip's height over its target under gravity, the two springs and the
// tip's damping: y'' = -g - k y - c y', from rest at the target.
struct Spring {
  double k, c;
};

// The second-order equation in the first-order form GSL takes: y[0] is the height over the target
// and y[1] its rate of change.
int SpringField(double, const double y[], double dydt[], void* params) {
  const Spring& p = *static_cast<const Spring*>(params);
  dydt[0] = y[1];
  dydt[1] = -9.81 - p.k * y[0] - p.c * y[1];
  return GSL_SUCCESS;
}

}  // namespace

TEST(DynamicAnim2_KTest, ATipFollowsTheSolutionOfItsForcesWithinABoundOfTheSubstep) {
  // Defaults: tension 0.1, move tension 1 (k = 400), viscosity 0.5 (c = 25).
  Spring spring{2000 * 0.1 + 200 * 1.0, 50 * 0.5};
  double worst[3] = {};
  const float steps[3] = {1.0f / 30, 1.0f / 60, 1.0f / 120};
  for (int run = 0; run < 3; ++run) {
    DynScope s;
    Skel_K* k = s.Load(Tail(1));
    DynamicAnim2_K* d = s.Dyn(k);
    BoneNode_K* bone = k->FindNodeByName(Name_K("DYN1"));
    // The Jacobian may be null because rk8pd is an explicit method and does not use one.
    gsl_odeiv2_system system{SpringField, nullptr, 2, &spring};
    // Tolerances of 1e-12 make the reference's own error negligible beside the differences being
    // measured.
    gsl_odeiv2_driver* driver = gsl_odeiv2_driver_alloc_y_new(&system, gsl_odeiv2_step_rk8pd, 1e-6, 1e-12, 1e-12);
    double y[2] = {0, 0}, t = 0;
    const float h = steps[run];
    for (int f = 0; f * h < 2.0f; ++f) {
      bone->SetRotation(Quat(0, 0, 0, 1));
      k->Update();
      d->Update(h);
      if (f == 0) continue;  // the first frame puts the tip on its target
      // The driver carries t and y on from the last call, so each frame integrates just the new
      // stretch. After the placing frame 0, frame f has advanced the tip by f steps, which is why
      // the reference time is f * h.
      ASSERT_EQ(gsl_odeiv2_driver_apply(driver, &t, f * static_cast<double>(h), y), GSL_SUCCESS);
      const NodeDesc_K& tip = d->GetDescs()[0];
      const double err = std::fabs((tip.tipPosition.y - tip.target.y) - y[0]);
      if (err > worst[run]) worst[run] = err;
    }
    gsl_odeiv2_driver_free(driver);
  }
  // The step is first order: the error stays within the sag times the
  // spring's angular frequency times the substep, and halves with it.
  const double bound = 9.81 / spring.k * std::sqrt(spring.k);
  // With k = 400 the bound is 0.0245 * 20 = 0.49 times the step, so 0.0164 at 1/30 and 0.0041 at
  // 1/120.
  for (int run = 0; run < 3; ++run) EXPECT_LT(worst[run], bound * steps[run]) << steps[run];
  // An exactly first-order error would give a ratio of 0.5; 0.65 leaves room for higher-order
  // terms while still failing a step that does not converge.
  EXPECT_LT(worst[1], 0.65 * worst[0]);
  EXPECT_LT(worst[2], 0.65 * worst[1]);
}

TEST(DynamicAnim2_KTest, SixHundredFramesOfEveryForceLeaveEveryBoneFinite) {
  DynScope s;
  SkelRecord r = Tail(3);
  // A stiff bone (an explicit step has no stable substep for it), a bone
  // held in its orientation, wind and the ground.
  r.AddBone(Id("EAR_LEFT"), 1, 0.2f, 0.3f, 0);
  r.AddBone(Id("EAR_LEFT_TIP"), static_cast<int>(r.bones.size()) - 1, 0, 0.2f, 0);
  r.AddBone(Id("EAR_RIGHT"), 1, -0.2f, 0.3f, 0);
  r.AddBone(Id("EAR_RIGHT_TIP"), static_cast<int>(r.bones.size()) - 1, 0, 0.2f, 0);
  // The keys are file indices: 2 to 4 are the tail, 5 its end, 6 and 8 the ears, and 7 and 9 their
  // tips. The ears need DYNAMICON in their text, while the tail bones are dynamic without it.
  Skel_K* k = s.Load(r, {{2, "DYN_WINDPOW 200;DYN_VCOL 50;DYN_PARENTTENSION 30"},
                         {3, "DYN_XFILTER 50;DYN_VISCOSITY 0"},
                         {4, "DYN_PARENTTENSION 100;DYN_EXTPOW 300"},
                         {6, "DYNAMICON;DYN_TENSION 100000;DYN_MOVETENSION 100000"},
                         {8, "DYNAMICON;DYN_STATICROTATION"}});
  DynamicAnim2_K* d = s.Dyn(k);
  ASSERT_EQ(d->GetNbDynamicNodes(), 5);
  // Ground collision does nothing while the normal is zero, so without this call DYN_VCOL would go
  // untested here.
  d->SetVColGroundNormal(Vec3f(0, 1, 0));
  for (int f = 0; f < 600; ++f) {
    // The node circles at radius 3, moving about 0.15 a frame once it is on the circle. At 1/30
    // that is 4.5 per second, below the 20 that would restart the tips and hide a growing error.
    const float a = 0.05f * static_cast<float>(f);
    s.MoveNode(Vec3f(3 * std::sin(a), 0, 3 * std::cos(a)));
    d->AddSphericForce(Sphere_K(Vec3f(3 * std::sin(a), 1, 3 * std::cos(a) - 0.5f), 1.0f), 50, 0);
    d->AddConicForce(Vec3f(0, 2, 0), Vec3f(0, -1, 0), 30, 0.9f, 0.5f, 0.5f, 5);
    // Each seventh frame is three times as long as the others, so the integration also has to cope
    // with sudden changes of step.
    d->Update(f % 7 == 0 ? 0.1f : 1.0f / 30);
    for (long i = 0; i < d->GetDescs().GetSize(); ++i) {
      const NodeDesc_K& t = d->GetDescs()[i];
      const Quat q = t.bone->GetRotation();
      ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w))
          << "frame " << f << " bone " << i;
      ASSERT_TRUE(std::isfinite(t.tipPosition.x) && std::isfinite(t.tipPosition.y) && std::isfinite(t.tipPosition.z));
      // A loose bound that catches a tip running away while its numbers are still finite: a tail
      // bone of length 0.5 may stray 51 units from its target.
      ASSERT_LE((t.tipPosition - t.target).GetNorm(), 100 * t.length + 1.0f) << "frame " << f << " bone " << i;
      ASSERT_TRUE(std::isfinite(t.bone->GetWorldTranslation().y));
    }
  }
}

TEST(DynamicAnim2_KTest, ABoneInsertedIntoTheSkeletonRebuildsTheDescriptors) {
  DynScope s;
  Skel_K* k = s.Load(Tail(2));
  DynamicAnim2_K* d = s.Dyn(k);
  d->Update(1.0f / 30);
  // The new bone goes in at the hips, above the tail. It is not dynamic, so the descriptor count
  // must stay at 2.
  ASSERT_TRUE(k->InsertNode(Name_K("HIPS_TWIST"), Name_K("HIPS")));
  k->Update();
  d->Update(1.0f / 30);
  ASSERT_EQ(d->GetDescs().GetSize(), 2);
  for (long i = 0; i < d->GetDescs().GetSize(); ++i) {
    // Looking the bone up again by its own name shows that the descriptor points at the bone the
    // skeleton holds now, not at one from before the insertion.
    const BoneNode_K* b = d->GetDescs()[i].bone;
    EXPECT_EQ(b, k->FindNodeByName(b->GetName())) << i;
  }
}

}  // namespace dynamicanim2_ktest
