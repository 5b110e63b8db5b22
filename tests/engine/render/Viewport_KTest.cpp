#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Manipulator_K.h"
#include "engine/program/Globals.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Renderer_K.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/ProgramFixture.h"

namespace {

// A drawing manipulator of a chosen group that keeps the viewports it was drawn over.
class ProbeDraw_K : public ManipulatorDraw_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<ProbeDraw_K>(); }
  void Update(float) override {}
  using ManipulatorDraw_K::Draw;
  void Draw(const Viewport_K* viewport) override { drawnOver.push_back(viewport); }
  std::vector<const Viewport_K*> drawnOver;
};

class ViewportManipTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    scope_ = std::make_unique<ObjectSystemScope>();
    scope_->cm().RegisterClass("ProbeDraw_K", "ManipulatorDraw_K", ProbeDraw_K::NewObject);
    gData.MainRdr = &renderer_;
  }
  void TearDown() override {
    gData.MainRdr = nullptr;
    scope_.reset();
    HostFixture::TearDown();
  }
  ProbeDraw_K* Make(int group) {
    auto* m = static_cast<ProbeDraw_K*>(scope_->cm().GetPtr(scope_->cm().NewObject(Name_K("ProbeDraw_K"), Name_K())));
    m->SetGroup(static_cast<ActivableGroup_K>(group));
    ObjectSystemScope::Roots().push_back(m->GetHandle());
    return m;
  }
  std::vector<BaseObject_KHdl> List(long viewport) {
    std::vector<BaseObject_KHdl> out;
    const Viewport_K& vp = renderer_.viewports[viewport];
    for (long i = 0; i < vp.GetNbManip(); ++i) out.push_back(vp.GetManip(i));
    return out;
  }
  Renderer_K renderer_;
  std::unique_ptr<ObjectSystemScope> scope_;
};

TEST_F(ViewportManipTest, VpRegisterListsTheManipulatorWithItsViewportUntilVpUnRegister) {
  ProbeDraw_K* m = Make(23);
  m->VpRegister();
  EXPECT_EQ(List(6), std::vector<BaseObject_KHdl>{m->GetHandle()});
  m->VpRegister(2);
  EXPECT_EQ(m->GetViewportIndex(), 2);
  EXPECT_EQ(List(2), std::vector<BaseObject_KHdl>{m->GetHandle()});
  m->VpUnRegister();
  EXPECT_TRUE(List(2).empty());
  EXPECT_EQ(List(6).size(), 1u);
  // An index past the renderer's viewports registers nowhere.
  m->VpRegister(7);
  for (long v = 0; v < Renderer_K::kViewports; ++v) EXPECT_EQ(List(v).size(), v == 6 ? 1u : 0u) << v;
}

TEST_F(ViewportManipTest, TheListKeepsGroupOrderDropsTheDeadAndHoldsSixteen) {
  Viewport_K& vp = renderer_.viewports[0];
  ProbeDraw_K* late = Make(24);
  ProbeDraw_K* early = Make(5);
  ProbeDraw_K* same = Make(24);
  for (ProbeDraw_K* m : {late, early, same, early}) vp.RegisterManip(m->GetHandle());
  // Before those of its own group; a second registration changes nothing.
  EXPECT_EQ(List(0), (std::vector<BaseObject_KHdl>{early->GetHandle(), same->GetHandle(), late->GetHandle()}));

  // A manipulator that is gone leaves at the next registration.
  const BaseObject_KHdl gone = same->GetHandle();
  scope_->cm().DeleteHandle(gone);
  ProbeDraw_K* mid = Make(10);
  vp.RegisterManip(mid->GetHandle());
  EXPECT_EQ(List(0), (std::vector<BaseObject_KHdl>{early->GetHandle(), mid->GetHandle(), late->GetHandle()}));

  // Full: one that would go last takes the last place, any other is refused.
  while (vp.GetNbManip() < Viewport_K::kMaxManips) vp.RegisterManip(Make(26)->GetHandle());
  ProbeDraw_K* last = Make(27);
  vp.RegisterManip(last->GetHandle());
  EXPECT_EQ(vp.GetNbManip(), Viewport_K::kMaxManips);
  EXPECT_EQ(vp.GetManip(Viewport_K::kMaxManips - 1), last->GetHandle());
  ProbeDraw_K* refused = Make(1);
  vp.RegisterManip(refused->GetHandle());
  EXPECT_EQ(vp.GetManip(0), early->GetHandle());
  for (long i = 0; i < vp.GetNbManip(); ++i) EXPECT_NE(vp.GetManip(i), refused->GetHandle());
}

TEST_F(ViewportManipTest, DrawWithADrawRecordDrawsOverTheRecordsViewport) {
  ProbeDraw_K* m = Make(23);
  DrawInfo_K info;
  info.viewport = &renderer_.viewports[3];
  m->Draw(static_cast<const DrawInfo_K&>(info));
  m->Draw(static_cast<const DrawInfo_K&>(DrawInfo_K()));
  EXPECT_EQ(m->drawnOver, (std::vector<const Viewport_K*>{&renderer_.viewports[3], nullptr}));
}

}  // namespace
