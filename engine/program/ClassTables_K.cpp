/*
 * Fills the class registry, through which the program creates objects from a class name. Two
 * tables give each class a name, a parent name and a factory; RegisterClasses walks the engine
 * table, breaks off after 34 rows to put in the platform table, finishes the engine rows and then
 * calls the game layer. CameraUser_K is held back until the game has had its turn. The registry in
 * gData.ClassMgr must exist first, as both register functions return without doing anything when
 * it is null. Row order matters, since a position in the engine table decides when the platform
 * rows go in.
 */
#include "engine/program/ClassTables_K.h"

#include "engine/agents/Agent_K.h"
#include "engine/agents/AnimatedAgent_K.h"
#include "engine/agents/AnimatedMsgAgent_K.h"
#include "engine/agents/CameraAgent_K.h"
#include "engine/agents/LodAgent_K.h"
#include "engine/agents/LodMove_K.h"
#include "engine/agents/MovingAgent_K.h"
#include "engine/agents/ObjectThrow_K.h"
#include "engine/agents/Throwable_K.h"
#include "engine/agents/VehiculeMove_K.h"
#include "engine/agents/ObjectMove_K.h"
// Multi-piece movers, breakable, dynamic and skin agents, the ghost.
#include "engine/agents/Breakable_K.h"
#include "engine/agents/Ghost_K.h"
#include "engine/agents/LodDynAgent_K.h"
#include "engine/agents/SkinAgent_K.h"
#include "engine/agents/ObjectsBounce_K.h"
#include "engine/agents/ObjectsBreak_K.h"
#include "engine/agents/ObjectsMove_K.h"
#include "engine/agents/ObjectsGame_K.h"
#include "engine/agents/ParticlesAgent_K.h"
#include "engine/agents/RtcAgent_K.h"
#include "engine/agents/StreamAgent_K.h"
#include "engine/agents/VolumeAgent_K.h"
#include "engine/animation/AnimFrame_K.h"
#include "engine/animation/Animation_K.h"
#include "engine/animation/DynamicAnim2_K.h"
#include "engine/animation/PlayAnim_K.h"
#include "engine/animation/SelfRunning_K.h"
#include "engine/animation/SequenceAnim_K.h"
#include "engine/animation/SequenceMixAnim_K.h"
#include "engine/animation/RtcPlayer_K.h"
#include "engine/animation/Rtc_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/core/StreamFile_K.h"
#include "engine/core/Txt_K.h"
#include "engine/geometry/MeshData_K.h"
#include "engine/geometry/Mesh_K.h"
#include "engine/geometry/RotShapeData_K.h"
#include "engine/geometry/RotShape_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/geometry/Skin_K.h"
#include "engine/geometry/SurfaceDatas_K.h"
#include "engine/geometry/Surface_K.h"
#include "engine/geometry/Tree_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/platform/GCMovieManipulator_K.h"
#include "engine/platform/InGameDatas_K.h"
#include "engine/platform/InGameObjects_K.h"
#include "engine/platform/Menu2D_K.h"
#include "engine/platform/Menu3D_K.h"
#include "engine/platform/Sound_K.h"
#include "engine/program/ConsoleInterp_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/GameLayer_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Bitmap_K.h"
#include "engine/render/Fonts_K.h"
#include "engine/render/gc/InGameObjectsGC_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/MaterialAnim_K.h"
#include "engine/render/ParticlesData_K.h"
#include "engine/render/Particles_K.h"
#include "engine/render/PlayParticles_K.h"
#include "engine/render/SuperSpray_K.h"
#include "engine/render/gc/FlareDataGC_K.h"
#include "engine/render/gc/ParticlesGCData_K.h"
#include "engine/render/gc/FlareGC_K.h"
#include "engine/render/gc/MaterialGC_K.h"
#include "engine/render/gc/LodGCData_K.h"
#include "engine/render/gc/LodGC_K.h"
#include "engine/render/gc/MeshDataGC_K.h"
#include "engine/render/gc/MeshGC_K.h"
#include "engine/render/gc/RotShapeGCData_K.h"
#include "engine/render/gc/RotShapeGC_K.h"
#include "engine/render/gc/SkelGC_K.h"
#include "engine/render/gc/SkinGC_K.h"
#include "engine/render/gc/SurfaceGC_K.h"
#include "engine/render/gc/WarpGC_K.h"
#include "engine/scene/CameraEngineZone_K.h"
#include "engine/scene/CameraOccluder_K.h"
#include "engine/scene/CameraStream_K.h"
#include "engine/scene/CameraUser_K.h"
#include "engine/scene/CameraZone_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/CollisionVol_K.h"
#include "engine/scene/Emiter_K.h"
#include "engine/scene/Graph_K.h"
#include "engine/scene/LodData_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/HFog_K.h"
#include "engine/scene/Light_K.h"
#include "engine/scene/Omni_K.h"
#include "engine/scene/SplineZone_K.h"
#include "engine/scene/Spline_K.h"
#include "engine/scene/World_K.h"

namespace {

// Rows without a factory are either abstract or name a class that is not in
// the engine yet; creating them by name yields nothing.
const ClassRow_K kEngineRows[] = {
    {"ResourceObject_K", "BaseObject_K", nullptr},
    {"World_K", "ResourceObject_K", World_K::NewObject},
    {"GenWorld_K", "Object_K", nullptr},
    {"SubWorld_K", "ResourceObject_K", SubWorld_K::NewObject},
    {"Object_K", "ResourceObject_K", nullptr},
    {"ObjectData_K", "ResourceObject_K", nullptr},
    {"Points_K", "Object_K", Points_K::NewObject},
    {"Node_K", "Object_K", Node_K::NewObject},
    {"Bitmap_K", "Object_K", Bitmap_K::NewObject},
    {"Spline_K", "Object_K", Spline_K::NewObject},
    {"SplineZone_K", "Object_K", SplineZone_K::NewObject},
    {"Occluder_K", "SplineZone_K", Occluder_K::NewObject},
    {"CameraZone_K", "SplineZone_K", CameraZone_K::NewObject},
    {"Light_K", "Object_K", Light_K::NewObject},
    {"LightData_K", "ObjectData_K", NewObjectOf<LightData_K>},
    {"HFog_K", "Object_K", HFog_K::NewObject},
    {"HFogData_K", "ObjectData_K", NewObjectOf<HFogData_K>},
    {"Omni_K", "Object_K", Omni_K::NewObject},
    {"Emiter_K", "Object_K", Emiter_K::NewObject},
    {"Tree_K", "Object_K", Tree_K::NewObject},
    {"CollisionVol_K", "Object_K", CollisionVol_K::NewObject},
    {"Camera_K", "Object_K", Camera_K::NewObject},
    {"Game_K", "Object_K", Game_K::NewObject},
    {"GameObj_K", "Object_K", GameObj_K::NewObject},
    {"MaterialAnim_K", "Material_K", MaterialAnim_K::NewObject},
    {"MaterialObj_K", "ResourceObject_K", MaterialObj_K::NewObject},
    {"Fonts_K", "ResourceObject_K", Fonts_K::NewObject},
    {"AnimFrame_K", "ResourceObject_K", AnimFrame_K::NewObject},
    {"Rtc_K", "ResourceObject_K", Rtc_K::NewObject},
    {"Graph_K", "ResourceObject_K", Graph_K::NewObject},
    {"UserDefine_K", "ResourceObject_K", UserDefine_K::NewObject},
    {"PointsData_K", "ObjectData_K", PointsDatas_K::NewObject},
    {"Txt_K", "ResourceObject_K", Txt_K::NewObject},
    {"Animation_K", "ResourceObject_K", Animation_K::NewObject},
    // The platform's rows come here.
    {"Manipulator_K", "BaseObject_K", nullptr},
    {"ManipulatorDraw_K", "Manipulator_K", nullptr},
    {"PlayAnim_K", "Manipulator_K", PlayAnim_K::NewObject},
    {"DynamicAnim_K", "Manipulator_K", nullptr},
    {"DynamicAnim2_K", "DynamicAnim_K", DynamicAnim2_K::NewObject},
    {"SequenceAnim_K", "BaseObject_K", SequenceAnim_K::NewObject},
    {"SequenceMixAnim_K", "SequenceAnim_K", SequenceMixAnim_K::NewObject},
    {"CameraOccluder_K", "Manipulator_K", CameraOccluder_K::NewObject},
    {"CameraStream_K", "Manipulator_K", CameraStream_K::NewObject},
    {"CameraEngine_K", "Manipulator_K", nullptr},
    {"CameraEngineZone_K", "CameraEngine_K", CameraEngineZone_K::NewObject},
    // The game manager makes one user camera a viewport by this name.
    {"CameraUser_K", "Manipulator_K", CameraUser_K::NewObject},
    {"ObjectMove_K", "Manipulator_K", ObjectMove_K::NewObject},
    {"ObjectThrow_K", "ObjectMove_K", ObjectThrow_K::NewObject},
    {"LodMove_K", "ObjectThrow_K", LodMove_K::NewObject},
    {"VehiculeMove_K", "LodMove_K", VehiculeMove_K::NewObject},
    {"ObjectsGame_K", "ObjectGame_K", ObjectsGame_K::NewObject},
    {"ObjectsGameClip_K", "ObjectGame_K", ObjectsGameClip_K::NewObject},
    {"Menu_K", "ManipulatorDraw_K", Menu3D_K::NewObject},  // builds a Menu3D_K
    {"Menu3D_K", "Menu_K", Menu3D_K::NewObject},
    {"Menu2D_K", "Menu_K", Menu2D_K::NewObject},
    {"RtcPlayer_K", "Manipulator_K", RtcPlayer_K::NewObject},
    {"Ghost_K", "Manipulator_K", Ghost_K::NewObject},
    {"SelfRunning_K", "Manipulator_K", SelfRunning_K::NewObject},
    {"InGameDatas_K", "ManipulatorDraw_K", InGameDatas_K::NewObject},
    {"PlayParticles_K", "Manipulator_K", PlayParticles_K::NewObject},
    {"SuperSpray_K", "PlayParticles_K", SuperSpray_K::NewObject},
    {"InGameObjectsManipulator_K", "Manipulator_K", InGameObjectsManipulator_K::NewObject},
    {"StreamFile_K", "Manipulator_K", StreamFile_K::NewObject},
    {"ConsoleInterp_K", "Manipulator_K", ConsoleInterp_K::NewObject},
    {"ObjectsMove_K", "ObjectMove_K", ObjectsMove_K::NewObject},
    {"ObjectsBounce_K", "ObjectsMove_K", ObjectsBounce_K::NewObject},
    {"ObjectsBreak_K", "ObjectsBounce_K", ObjectsBreak_K::NewObject},
};

// Index in kEngineRows after which the platform's rows are registered.
constexpr long kLowLevelAfter = 34;

// Engine names bound to the platform's subclasses (MeshGC_K for "Mesh_K", ...).
const ClassRow_K kLowLevelRows[] = {
    {"Material_K", "BaseObject_K", MaterialGC_K::NewObject},
    {"Skin_K", "Object_K", SkinGC_K::NewObject},
    {"Skel_K", "PointsData_K", SkelGC_K::NewObject},
    {"Lod_K", "Object_K", LodGC_K::NewObject},
    {"LodData_K", "ObjectData_K", LodGCData_K::NewObject},
    {"Mesh_K", "Points_K", MeshGC_K::NewObject},
    {"MeshData_K", "ObjectData_K", MeshDataGC_K::NewObject},
    {"RotShape_K", "Points_K", RotShapeGC_K::NewObject},
    {"RotShapeData_K", "ObjectData_K", RotShapeGCData_K::NewObject},
    {"Surface_K", "Points_K", SurfaceGC_K::NewObject},
    {"SurfaceDatas_K", "PointsData_K", SurfaceDatas_K::NewObject},
    {"Particles_K", "Object_K", Particles_K::NewObject},
    {"ParticlesData_K", "ObjectData_K", ParticlesGCData_K::NewObject},
    {"Warp_K", "BaseObject_K", WarpGC_K::NewObject},
    {"InGameObjects_K", "Manipulator_K", InGameObjectsGC_K::NewObject},
    {"Sound_K", "ResourceObject_K", Sound_K::NewObject},
    {"Flare_K", "Object_K", FlareGC_K::NewObject},
    {"FlareData_K", "ObjectData_K", FlareDataGC_K::NewObject},
    {"MovieManipulator_K", "ManipulatorDraw_K", GCMovieManipulator_K::NewObject},
};

// Takes the table by reference so that its array type, and with it its length, is kept; for a
// pointer, sizeof would give the size of the pointer. It yields 67 for the engine table and 19 for
// the platform table, with no count to keep by hand when a row is added.
constexpr long Count(const auto& rows) { return static_cast<long>(sizeof rows / sizeof rows[0]); }

// Hands one row over as it stands, a null factory included. It does not test gData.ClassMgr; its
// callers do that before their first row. The parent goes as a name and can come later than its
// child: MaterialAnim_K names Material_K, whose own row is registered ten rows after it, at the
// head of the platform table.
void Register(const ClassRow_K& row) { gData.ClassMgr->RegisterClass(row.name, row.parent, row.factory); }

}  // namespace

// Gives the static table itself, not a copy, so the pointer stays good for the whole run.
// Registration departs from this list in two places: the platform rows go in after index 33, and
// CameraUser_K, at index 45, waits until after the game's classes and may then be left out.
const ClassRow_K* GetEngineClassRows(long& count) {
  count = Count(kEngineRows);
  return kEngineRows;
}

// Unlike the engine table, this one has a factory in each of its rows, so none of its names is
// abstract. The pointer is again to the static table.
const ClassRow_K* GetLowLevelClassRows(long& count) {
  count = Count(kLowLevelRows);
  return kLowLevelRows;
}

// RegisterClasses calls this at its break, so a caller that used both would hand the 19 rows over
// twice. Some rows name parents that RegisterClasses adds only after the break, such as
// InGameObjects_K under Manipulator_K.
void RegisterLowLevelClasses() {
  if (!gData.ClassMgr) return;
  // The rows go in first, so Mesh_K is registered by the time its type is set below; Animation_K
  // is treated in the same order in RegisterClasses.
  for (const ClassRow_K& row : kLowLevelRows) Register(row);
  // Meshes may keep their data in auxiliary memory; where none is given
  // (this platform gives none) they load at once like any other resource.
  gData.ClassMgr->RegisterClassType("Mesh_K", ClassDesc_K::XRAM_DATA, 0);
  // Each copy of a skeleton draws with materials of its own.
  Skel_K::SetMaterialCloner(Material_K::CloneHandle);
}

// With the tables as they stand, 34 engine rows go in, then the 19 platform rows, then the other
// 33 engine rows less CameraUser_K, which makes 85. The game's classes follow, and CameraUser_K
// becomes the 86th row from these tables if the game left its name free.
void RegisterClasses() {
  if (!gData.ClassMgr) return;
  // The game binds the name of the free camera to a class of its own; the
  // engine's stands in under it only when the game registers none.
  const Name_K userCamera("CameraUser_K");
  // Points into the static table, so it is still good after the loop. It stays null if the table
  // has no CameraUser_K row, and then nothing is added at the end.
  const ClassRow_K* standIn = nullptr;
  for (long i = 0; i < Count(kEngineRows); ++i) {
    // The row is only remembered here. If it were registered now, the GetClassIndex test at the
    // end would find the name whether or not the game had bound it.
    if (Name_K(kEngineRows[i].name) == userCamera)
      standIn = &kEngineRows[i];
    else
      Register(kEngineRows[i]);
    // Tested once the row has been dealt with, so at i = 33 Animation_K is already in, and its
    // type can be set. A row inserted ahead of Animation_K needs kLowLevelAfter raised to 35; left
    // at 34, the break would come after Txt_K, with Animation_K not yet registered.
    if (i + 1 == kLowLevelAfter) {
      gData.ClassMgr->RegisterClassType("Animation_K", ClassDesc_K::XRAM_DATA, 0);
      // The index test holds for one row at most, so the platform table goes in once. A
      // kLowLevelAfter above the row count of 67 would leave it out altogether.
      RegisterLowLevelClasses();
    }
  }
  // A null pointer here means a game layer without classes of its own. The call comes when all
  // rows but CameraUser_K are in, so a game class finds its engine parent registered, and before
  // the camera test below, which has to see what the game added.
  if (GetGameLayer().RegisterGameClasses) GetGameLayer().RegisterGameClasses();
  // A negative index means that the name is still free. If the game has bound CameraUser_K to its
  // own class, the engine's row is dropped, so the name does not get a second row from here.
  if (standIn && gData.ClassMgr->GetClassIndex(userCamera) < 0) Register(*standIn);
}
