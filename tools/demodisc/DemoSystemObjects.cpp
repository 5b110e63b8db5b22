#include "tools/demodisc/DemoSystemObjects.h"

#include <string>
#include <vector>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/LodRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/SystemLibraryWriter.h"
#include "tools/demodisc/DemoParticles.h"
#include "tools/demodisc/DemoSounds.h"

namespace DemoSystemObjects {

void AddSystemObjects(BigFileWriter& w) {
  const auto id = [](const std::string& s) { return BigFileWriter::Id(s); };
  // The emitter's object draws nothing: it is there for its sound class,
  // filed under the object's own name (its further link is itself).
  const std::string data = std::string(kEmitterLod) + "_DATA";
  w.AddRecord("LodData_K", data, {}, WriteLodDataRecord(LodDataRecord()));
  ObjectHeaderRecord header;
  header.name = id(kEmitterLod);
  header.templateData = id(data);
  header.type = 5;
  header.flags |= 0xC;  // kept out of the display and collision grids
  LodRecord lod;
  lod.further = id(kEmitterLod);
  lod.sounds = {{kStepSound, id(DemoSounds::kStep)}};
  w.AddRawRecord(id("Lod_K"), id(kEmitterLod), WriteObjectHeader(header), WriteLodRecord(lod));
  NodeRecord node;
  node.object = id(kEmitterLod);
  node.flags = 0;
  w.AddRecord("Node_K", kEmitter, {}, NodeRecordWriter::Write(node));
  DemoParticles::AddRunEarth(w);
  w.AddRecord("GameObj_K", kLibraryPath, {},
              SystemLibraryWriter::Data(std::vector<std::string>{kEmitter, DemoParticles::kRunEarth}));
}

}  // namespace DemoSystemObjects
