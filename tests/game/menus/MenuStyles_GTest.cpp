// The named button looks and the menu manager's tables of them.
#include "game/menus/MenuStyles_G.h"

#include <gtest/gtest.h>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/MaterialAnim_K.h"
#include "engine/render/MaterialManager_K.h"
#include "game/menus/MenuManager_G.h"
#include "tests/support/GameLayerFixture.h"

namespace menustyles_gtest {

namespace {

// Gives each test a menu manager of its own, made through the class manager, so its style tables
// start out empty and no style named by one test is seen by another.
class MenuStyles_GTest : public StartedGameLayerFixture {
 protected:
  void SetUp() override {
    StartedGameLayerFixture::SetUp();
    handle = gData.ClassMgr->NewObject("MenuManager_G");
    menu = dynamic_cast<MenuManager_G*>(ResolveHandle_K(handle));
    ASSERT_NE(menu, nullptr);
  }
  // A registered animation of that name, driven only by whoever holds it,
  // that shows a material of its own.
  MaterialAnim_KHdl NewAnim(const char* name) {
    const MaterialAnim_KHdl a = gData.ClassMgr->NewResource(Name_K("MaterialAnim_K"), Name_K(name));
    MaterialAnim_K* anim = a.GetPtr();
    anim->SetMaterial(gData.ClassMgr->NewResource(Name_K("Material_K"), Name_K("MENUSTYLE_TEST_MAT")));
    // Long enough that the times used in these tests, 3.0 and 0.5, lie well inside the animation.
    anim->SetDuration(10.0f);
    // Nothing but the holder's UpdateAnim moves the time, so the tests can compare it exactly
    // after each step.
    anim->SetFlags(MaterialAnim_K::MA_OWNER_DRIVEN);
    // Binding looks the animation up by name, so it has to be registered before a style calls
    // SetMaterials.
    gCore->MaterialMgr->AddMaterialAnim(a);
    return a;
  }
  BaseObject_KHdl handle;
  MenuManager_G* menu = nullptr;
};

TEST_F(MenuStyles_GTest, ARecordStartsWithTheLookOfAPlainButton) {
  const styleText text;
  EXPECT_TRUE(text.name.IsNull());
  EXPECT_FALSE(text.scroll);
  // NOTOWNED is the last slot, so reading it shows that the defaults reach the end of the array.
  const FontStyle& f = text.slots[STYLE_NOTOWNED];
  EXPECT_EQ(f.size, 1.0f);
  EXPECT_EQ(f.color.a, 1.0f);
  EXPECT_EQ(f.color.r, 0.0f);
  EXPECT_EQ(f.font, 0);
  EXPECT_EQ(f.width, 1.0f);
  EXPECT_EQ(f.height, 1.0f);
  EXPECT_EQ(styleBox().cornerScale, 1.0f);
  const SurroundingBitmap around;
  EXPECT_EQ(around.distance, 0.05f);
  // The colour starts with zero alpha, unlike the text colour above, which starts opaque.
  EXPECT_EQ(around.color.a, 0.0f);
  // A tint the script never sets shows the bitmap as it is.
  const MenuBitmapColor tint;
  EXPECT_EQ(tint.color.r, 0.5f);
  EXPECT_EQ(tint.color.a, 1.0f);
  EXPECT_FALSE(CyclicAnimation().defined);
  // Building the animation from two font styles is what marks it as defined; the default one stays
  // undefined.
  EXPECT_TRUE(CyclicAnimation(FontStyle(), FontStyle()).defined);

  // The slot words, in slot order; they are names, so their case is free.
  const char* words[] = {"BYDEFAULT", "SELECTED", "PUSHED", "PUSHEDSELECTED", "NOTAVAILABLE", "NOTOWNED"};
  // Checks both directions, from index to word and from word to index, so the two cannot drift
  // apart when a slot is added or moved.
  for (long i = 0; i < kNbStyleSlots; ++i) {
    EXPECT_STREQ(StyleSlotWord(i), words[i]);
    EXPECT_EQ(StyleSlotOfName(Name_K(words[i])), i);
  }
  EXPECT_EQ(StyleSlotOfName(Name_K("pushed")), 2);
  // An unknown word gives -1, which callers must test before using it as a slot index.
  EXPECT_EQ(StyleSlotOfName(Name_K("HIDDEN")), -1);
  EXPECT_EQ(StyleSlotWord(6), nullptr);
}

TEST_F(MenuStyles_GTest, LookupsFindTheFirstNamedRecordAndTheIndexOfOnlyTheTablesOwn) {
  // Asking for an empty record does not reserve it. The loop below still gets record 0 first,
  // because a record counts as taken only once it has a name.
  ASSERT_NE(menu->GetNextEmptyStyleText(), nullptr);
  for (long i = 0; i < MenuManager_G::kNbStyleText; ++i) {
    styleText* s = menu->GetNextEmptyStyleText();
    ASSERT_EQ(s, menu->GetStyleTextId(i));
    // Naming the record is what makes the next call move on. Record i gets id 1000 + i, so the
    // last of the 64 is 1063.
    s->name = Name_K::FromID(static_cast<uint32_t>(1000 + i));
  }
  // The 65th name finds no room.
  EXPECT_EQ(menu->GetNextEmptyStyleText(), nullptr);
  EXPECT_EQ(menu->GetStyleTextIdByName(Name_K::FromID(1063)), 63);
  EXPECT_EQ(menu->GetStyleTextByName(Name_K::FromID(1063)), menu->GetStyleTextId(63));
  EXPECT_EQ(menu->GetIdStyleText(menu->GetStyleTextId(63)), 63);
  const styleText onStack;
  // The index comes from where the record lies, not from what it holds, so a record outside the
  // table has none.
  EXPECT_EQ(menu->GetIdStyleText(&onStack), -1);
  EXPECT_EQ(menu->GetIdStyleText(nullptr), -1);
  for (long bad : {-1L, 64L, 1000L}) EXPECT_EQ(menu->GetStyleTextId(bad), nullptr) << bad;
  // A second record of a name is never reached.
  menu->GetStyleTextId(10)->name = menu->GetStyleTextId(3)->name;
  // Records 3 and 10 now share a name, and the search from the front stops at 3.
  EXPECT_EQ(menu->GetStyleTextIdByName(menu->GetStyleTextId(3)->name), 3);
  EXPECT_EQ(menu->GetStyleTextByName(Name_K("NOSUCHSTYLE")), nullptr);
  EXPECT_EQ(menu->GetStyleTextIdByName(Name_K("NOSUCHSTYLE")), -1);

  // Every other kind over its own size.
  const Name_K name("LOOK");
  styleBox* box = menu->GetNextEmptyStyleBox();
  styleBitmap* bitmap = menu->GetNextEmptyStyleBitmap();
  styleBitmapColor* tint = menu->GetNextEmptyStyleBitmapColor();
  SurroundingBitmapsStyle* around = menu->GetNextEmptySurroundingBitmapsStyle();
  CyclicAnimationStyle* pulse = menu->GetNextEmptyCyclicAnimStyle();
  ASSERT_TRUE(box && bitmap && tint && around && pulse);
  // The five tables are separate, so the same name can be used once in each without a clash.
  box->name = bitmap->name = tint->name = around->name = pulse->name = name;
  EXPECT_EQ(menu->GetStyleBoxByName(name), box);
  EXPECT_EQ(menu->GetStyleBitmapByName(name), bitmap);
  EXPECT_EQ(menu->GetStyleBitmapColorByName(name), tint);
  EXPECT_EQ(menu->GetSurroundingBitmapsStyleByName(name), around);
  EXPECT_EQ(menu->GetCyclicAnimStyleByName(name), pulse);
  // Each style is the first of its table, so every index is 0 and so is the sum.
  EXPECT_EQ(menu->GetStyleBoxIdByName(name) + menu->GetStyleBitmapIdByName(name) +
                menu->GetStyleBitmapColorIdByName(name) + menu->GetSurroundingBitmapsStyleIdByName(name) +
                menu->GetCyclicAnimStyleIdByName(name),
            0);
  EXPECT_EQ(menu->GetIdStyleBox(box), 0);
  EXPECT_EQ(menu->GetIdStyleBitmap(bitmap), 0);
  EXPECT_EQ(menu->GetIdStyleBitmapColor(tint), 0);
  EXPECT_EQ(menu->GetIdSurroundingBitmapsStyle(around), 0);
  EXPECT_EQ(menu->GetIdStyleBox(nullptr), -1);
  // The address of a box lies in another table, so the bitmap table does not claim it.
  EXPECT_EQ(menu->GetIdStyleBitmap(reinterpret_cast<const styleBitmap*>(box)), -1);
  // With LOOK already in the table, 31 more names fill its 32 records.
  for (int i = 0; i < 31; ++i) menu->GetNextEmptyStyleBox()->name = Name_K::FromID(static_cast<uint32_t>(7 + i));
  EXPECT_EQ(menu->GetNextEmptyStyleBox(), nullptr);
  // Likewise 1 + 15 fills the 16 cyclic animation records, while the tint table, with one name in
  // use, still has room.
  for (int i = 0; i < 15; ++i) menu->GetNextEmptyCyclicAnimStyle()->name = Name_K::FromID(static_cast<uint32_t>(7 + i));
  EXPECT_EQ(menu->GetNextEmptyCyclicAnimStyle(), nullptr);
  EXPECT_NE(menu->GetNextEmptyStyleBitmapColor(), nullptr);
}

TEST_F(MenuStyles_GTest, AResetUnnamesOnlyTheTextAndBoxStylesAndKeepsTheirFields) {
  const Name_K title("TITLE"), frame("FRAME"), picture("PICTURE"), around("AROUND");
  styleText* text = menu->GetNextEmptyStyleText();
  text->name = title;
  text->slots[STYLE_SELECTED].color = Color(0.25f, 0.0f, 0.0f, 1.0f);
  menu->GetNextEmptyStyleBox()->name = frame;
  menu->GetNextEmptyStyleBitmap()->name = picture;
  menu->GetNextEmptySurroundingBitmapsStyle()->name = around;
  // The bitmap and surrounding styles keep their names here, so a script that runs again finds
  // them instead of taking new records.
  menu->ResetStyles();
  EXPECT_EQ(menu->GetStyleTextByName(title), nullptr);
  EXPECT_EQ(menu->GetStyleBoxByName(frame), nullptr);
  EXPECT_NE(menu->GetStyleBitmapByName(picture), nullptr);
  EXPECT_NE(menu->GetSurroundingBitmapsStyleByName(around), nullptr);
  // The next run's text style without a colour keeps the last run's.
  styleText* again = menu->GetNextEmptyStyleText();
  // Without its name the first record is empty again and is handed out first, which is how the old
  // fields come back.
  EXPECT_EQ(again, text);
  EXPECT_EQ(again->slots[STYLE_SELECTED].color.r, 0.25f);
}

TEST_F(MenuStyles_GTest, AssigningKeepsTheNameAndTheMaterialTheSourceLacks) {
  const MaterialAnim_KHdl anim = NewAnim("MENUSTYLE_ANIM");
  styleBitmap bound;
  // Gives the name and the same four dimensions to the slots, which is why the PUSHED slot is
  // bound below without being set by itself.
  bound.SetAll(Name_K("MENUSTYLE_ANIM"), 0.1f, 0.2f, 0.3f, 0.4f);
  bound.SetMaterials();
  ASSERT_EQ(bound.slots[STYLE_PUSHED].material, anim.GetPtr()->GetMaterial());

  styleBitmap nameless;
  nameless.slots[STYLE_SELECTED].materialName = Name_K("OTHER");
  nameless.slots[STYLE_SELECTED].SetDimensions(0.5f, 0.5f, 0.5f, 0.5f);
  // This is copy construction, which takes the name over. The later assignment from a source
  // without a name goes through the other path and must leave this name in place.
  styleBitmap target = bound;
  EXPECT_EQ(target.name, Name_K("MENUSTYLE_ANIM"));
  target = nameless;
  EXPECT_EQ(target.name, Name_K("MENUSTYLE_ANIM"));
  EXPECT_EQ(target.slots[STYLE_SELECTED].materialName, Name_K("OTHER"));
  float x, y, w, h;
  target.slots[STYLE_SELECTED].GetDimensions(x, y, w, h);
  EXPECT_EQ(x + y + w + h, 2.0f);
  target.slots[STYLE_BYDEFAULT].GetDimensions(x, y, w, h);
  // This slot was never set in the source, yet its default width of 1 replaces the one given by
  // SetAll: dimensions are copied even when the source left them alone.
  EXPECT_EQ(w, 1.0f);
  // The source had no material: the bound one stays.
  EXPECT_EQ(target.slots[STYLE_SELECTED].material, anim.GetPtr()->GetMaterial());

  styleText text;
  text.SetAllForceMAJ(true);
  text.SetAllForceMIN(true);
  text.SetAllDimensions(0.1f, 0.2f, 0.3f, 0.4f);
  // The height is the fourth argument, and the loop makes sure the setters reach every slot and
  // not just the default one.
  for (const FontStyle& f : text.slots) EXPECT_TRUE(f.forceMaj && f.forceMin && f.height == 0.4f);
  const FontStyle copy = text.slots[STYLE_NOTAVAILABLE];
  EXPECT_TRUE(copy.forceMin);

  SurroundingBitmapsStyle beside;
  struct Side {
    const char* word;
    int32_t position;
  };
  // The order matters. LEFT sets 2 just before the lower-case word, so the final 0 must have been
  // written and not left over. These words are compared with their case, unlike the slot names,
  // and an unknown one counts as BOTH.
  for (const Side& s : {Side{"RIGHT", 1}, Side{"LEFT", 2}, Side{"BOTH", 0}, Side{"LEFT", 2}, Side{"right", 0}}) {
    beside.SetAllPositionTheSame(s.word);
    for (const SurroundingBitmap& b : beside.slots) EXPECT_EQ(b.position, s.position) << s.word;
  }
  beside.SetAllDistanceTheSame(0.2f);
  beside.SetAllWidthTheSame(0.3f);
  beside.SetAllHeightTheSame(0.4f);
  beside.SetAllColorTheSame(Color(0.5f, 0.5f, 0.5f, 1.0f));
  for (const SurroundingBitmap& b : beside.slots) {
    EXPECT_EQ(b.distance, 0.2f);
    EXPECT_EQ(b.width, 0.3f);
    EXPECT_EQ(b.height, 0.4f);
    EXPECT_EQ(b.color.a, 1.0f);
  }
}

TEST_F(MenuStyles_GTest, BindingPlaysTheAnimationFromItsStartOnceAndAnUnknownNameStaysWithoutMaterial) {
  const MaterialAnim_KHdl handle = NewAnim("MENUSTYLE_ANIM");
  MaterialAnim_K* anim = handle.GetPtr();
  // Moved off zero first, so the 0 read after binding shows that binding rewinds the animation.
  anim->SetTime(3.0f);
  styleBitmap style;
  // The name differs from the registered one in case alone and still finds it.
  style.slots[STYLE_BYDEFAULT].materialName = Name_K("menustyle_anim");
  style.slots[STYLE_SELECTED].materialName = Name_K("NO_SUCH_ANIM");
  style.SetMaterials();
  EXPECT_EQ(style.slots[STYLE_BYDEFAULT].material, anim->GetMaterial());
  EXPECT_TRUE(anim->IsPlaying());
  EXPECT_EQ(anim->GetTime(), 0.0f);
  EXPECT_EQ(style.slots[STYLE_SELECTED].material.GetPtr(), nullptr);
  // This slot was given no material name at all, and it ends up like the slot with an unknown
  // name: without a material.
  EXPECT_EQ(style.slots[STYLE_PUSHED].material.GetPtr(), nullptr);

  style.slots[STYLE_BYDEFAULT].UpdateAnim(0.5f);
  EXPECT_FLOAT_EQ(anim->GetTime(), 0.5f);
  // Bound already: binding again does not restart it.
  style.SetMaterials();
  // A restart would have put the time back to 0, so 0.5 shows that the second call left the bound
  // slot alone.
  EXPECT_FLOAT_EQ(anim->GetTime(), 0.5f);
  // An unknown name neither binds nor advances anything.
  style.slots[STYLE_SELECTED].UpdateAnim(0.5f);
  style.slots[STYLE_SELECTED].SetMaterial();
  EXPECT_EQ(style.slots[STYLE_SELECTED].material.GetPtr(), nullptr);
  // The slot without a material shares nothing with the bound one, so its update must not add
  // another 0.5.
  EXPECT_FLOAT_EQ(anim->GetTime(), 0.5f);
}

}  // namespace

}  // namespace menustyles_gtest
