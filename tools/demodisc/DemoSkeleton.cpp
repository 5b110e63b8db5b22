#include "tools/demodisc/DemoSkeleton.h"

#include <string>
#include <vector>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/SkelRecordWriter.h"

namespace DemoSkeleton {

void AddPlayerSkeleton(BigFileWriter& w) {
  const auto id = [](const char* s) { return BigFileWriter::Id(s); };
  SkelRecord r;
  r.sphere[1] = 1.0f;
  r.sphere[3] = 1.5f;
  const int sol = r.AddBone(id("SOL"), -1, 0, 0.05f, 0);
  const int hips = r.AddBone(id("HIPS"), sol, 0, 1.0f, 0);
  // The game's bones stand where the creatures' code turns and reads them:
  // the pelvis tilt under the back, the neck and head above it, a foot in
  // each foot, the spine, the forearms, the link and the tail's end.
  const int pelvis = r.AddBone(id("PELVIS"), hips);
  r.AddBone(id("SPINE"), pelvis, 0, 0.2f, 0);
  const int back = r.AddBone(id("MILDOS"), pelvis, 0, 0.4f, 0);
  const int neck = r.AddBone(id("NECK"), back, 0, 0.4f, 0);
  const int tete = r.AddBone(id("TETE"), r.AddBone(id("HEAD"), neck));
  const int rightShoulder = r.AddBone(id("EPADRO"), back, -0.3f, 0.3f, 0);
  const int rightElbow = r.AddBone(id("COUDRO"), rightShoulder, -0.3f, 0, 0);
  r.AddBone(id("RIGHTFOREARM"), rightElbow, -0.15f, 0, 0);
  const int leftShoulder = r.AddBone(id("EPAGAU"), back, 0.3f, 0.3f, 0);
  const int leftElbow = r.AddBone(id("COUGAU"), leftShoulder, 0.3f, 0, 0);
  r.AddBone(id("LEFTFOREARM"), leftElbow, 0.15f, 0, 0);
  r.AddBone(id("RIGHTFOOT"), r.AddBone(id("PIEDRO"), hips, -0.15f, -0.9f, 0));
  r.AddBone(id("LEFTFOOT"), r.AddBone(id("PIEGAU"), hips, 0.15f, -0.9f, 0));
  // The link is where a carried object is held: over the head.
  r.AddBone(id("LINK"), sol, 0, 2.45f, 0);
  int tail = hips;
  for (const char* dyn : {"DYN1", "DYN2", "DYN3"}) tail = r.AddBone(id(dyn), tail, 0, 0, -0.2f);
  r.AddBone(id("TAIL5"), tail, 0, 0, -0.2f);
  // The jaw that a cut-scene's lip sync opens while the character speaks.
  r.AddBone(id(kJaw), tete, 0, -0.1f, 0.1f);

  SkelSphereRecord contact;
  contact.sphere[3] = 0.5f;
  contact.name = id("BODY_CONTACT");
  contact.bone = id("HIPS");
  r.contactSpheres.push_back(contact);
  struct Named {
    const char* name;
    const char* bone;
    float radius;
  };
  for (const Named& n : {Named{"LOD", "HIPS", 2.0f}, Named{"SHADOW", "HIPS", 0.6f}, Named{"KICK", "PIEDRO", 0.2f}}) {
    SkelSphereRecord s;
    s.sphere[3] = n.radius;
    s.name = id(n.name);
    s.bone = id(n.bone);
    r.namedSpheres.push_back(s);
  }
  // The eyes and the nape a guard of this skeleton looks from and away from.
  struct Placed {
    const char* name;
    const char* bone;
    float z;
  };
  for (const Placed& p : {Placed{"YEUX", "TETE", 0.15f}, Placed{"NUQUE", "NECK", -0.1f}}) {
    SkelSphereRecord s;
    s.sphere[2] = p.z;
    s.sphere[3] = 0.05f;
    s.name = id(p.name);
    s.bone = id(p.bone);
    r.namedSpheres.push_back(s);
  }
  SkelBoxRecord head;
  for (int i = 0; i < 3; ++i) head.box[12 + i] = 0.2f;
  head.box[15] = 0.35f;
  head.name = id("HEAD_BOX");
  head.bone = id("TETE");
  r.boxes.push_back(head);

  r.subObjects = {id(kBody), id(kHead)};
  // What the skin's pieces are drawn with.
  r.materials = {id(kMaterial)};
  std::vector<uint32_t> body;
  for (const char* b : {"HIPS", "MILDOS", "EPADRO", "COUDRO", "EPAGAU", "COUGAU", "PIEDRO", "PIEGAU", "DYN1",
                        "DYN2", "DYN3"})
    body.push_back(id(b));
  r.boneLists = {body, {id("TETE")}};
  r.morphTargets = {id(kSmile)};
  w.AddRecord("Skel_K", kSkeleton, {}, WriteSkelRecord(r));
}

}  // namespace DemoSkeleton
