#pragma once
// The engine-wide data: the default materials, textures and lights that the
// renderer and the scene fall back on, and the libraries of named nodes,
// materials, fonts and system cut-scenes that data scripts load from big
// files already read. It answers name lookups over the libraries and keeps
// them alive through the collection.
#include <cstdint>

#include "engine/animation/Rtc_K.h"
#include "engine/core/BaseObject_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/Name_K.h"
#include "engine/render/Bitmap_K.h"
#include "engine/render/Fonts_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/MaterialAnim_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/NodeSeams_K.h"

class GameObj_K;
class MaterialObj_K;

class GameObj_KHdl : public BaseObject_KHdl {
 public:
  GameObj_KHdl() = default;
  GameObj_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  GameObj_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

class MaterialObj_KHdl : public BaseObject_KHdl {
 public:
  MaterialObj_KHdl() = default;
  MaterialObj_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  MaterialObj_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

// A library of scene nodes that code finds by name. Resource data: a count n
// and the n node name ids, all big-endian 32-bit words.
class GameObj_K : public ResourceObject_K {
 public:
  static BaseObject_K* NewObject();

  void Load(void** cursor) override;
  // Resolves the ids; every node found takes the system's default light.
  void EndLoad() override;
  bool MarkHandles() override;

  // The first node of that name and, unless type is 0, of that object type.
  Node_KHdl GetObjectByName(const Name_K& name, short type) const;
  DynArray_K<Node_KHdl, 32, 1, 1, 4>& GetNodes() { return nodes_; }

 private:
  DynArray_K<Node_KHdl, 32, 1, 1, 4> nodes_;
};

// A library of material animations found by name; the same data as GameObj_K.
class MaterialObj_K : public ResourceObject_K {
 public:
  static BaseObject_K* NewObject();

  void Load(void** cursor) override;
  void EndLoad() override;
  bool MarkHandles() override;

  MaterialAnim_KHdl GetMaterialByName(const Name_K& name) const;
  DynArray_K<MaterialAnim_KHdl, 32, 1, 1, 4>& GetMaterials() { return materials_; }

 private:
  DynArray_K<MaterialAnim_KHdl, 32, 1, 1, 4> materials_;
};

class SystemDatas_K : public MemObject_K {
 public:
  SystemDatas_K();
  virtual ~SystemDatas_K();

  // Libraries by their data-base path; a library must already be loaded as a
  // resource. Loading one that is listed already keeps one entry.
  bool LoadObjects(const char* path);
  bool RemoveObjects(const char* path);
  bool LoadMaterialLib(const char* path);
  bool RemoveMaterialLib(const char* path);
  bool LoadSysRtc(const char* path);
  bool RemoveSysRtc(const char* path);
  bool LoadFont(const char* path);
  bool RemoveFont(const char* path);

  // External game objects, added and removed by code (duplicates allowed).
  void AddExtGameObj(const GameObj_KHdl& obj);
  void RemoveExtGameObj(const GameObj_KHdl& obj);

  // Searches the object libraries in load order, then the external objects.
  Node_KHdl GetObjectByName(const Name_K& name, short type) const;
  GameObj_KHdl GetGameObjectByObjectName(const Name_K& name, short type) const;
  // The material libraries in load order, then the material manager.
  MaterialAnim_KHdl GetMaterialByName(const Name_K& name) const;
  Rtc_KHdl GetSysRtcByObjectName(const Name_K& name) const;
  // Index of the first font of that name, or -1.
  long GetFontId(const Name_K& name) const;

  void MarkHandles();
  void Minimize();

  // The light of nodes that have none of their own.
  LightData_K* GetDefaultLight() const { return defaultLight_.GetPtr(); }
  const LightData_KHdl& GetDefaultLightHdl() const { return defaultLight_; }
  const LightData_KHdl& GetSubDefaultLight() const { return subDefaultLight_; }

  const Material_KHdl& GetTextureDebugMaterial() const { return textureDebugMaterial_; }
  const Material_KHdl& GetBloomMaterial() const { return bloomMaterial_; }
  const Material_KHdl& GetStencilMaterial() const { return stencilMaterial_; }
  const Material_KHdl& GetSonarMaterial() const { return sonarMaterial_; }
  const Material_KHdl& GetDefaultMaterial() const { return defaultMaterial_; }
  const MaterialAnim_KHdl& GetDefaultMaterialAnim() const { return defaultMaterialAnim_; }
  const Bitmap_KHdl& GetWhiteTexture() const { return whiteTexture_; }
  const Material_KHdl& GetBlackMaterial() const { return blackMaterial_; }
  const Bitmap_KHdl& GetBlackTexture() const { return blackTexture_; }
  const Bitmap_KHdl& GetBloomTexture() const { return bloomTexture_; }
  const Material_KHdl& GetRadialMBlurMaterial() const { return radialMBlurMaterial_; }
  const Material_KHdl& GetOverdrawMaterial() const { return overdrawMaterial_; }
  const Material_KHdl& GetFlashMaterial() const { return flashMaterial_; }
  // The slots the renderer fills in.
  Material_KHdl& RendererMaterial(int i) { return rendererMaterials_[i & 1]; }
  Material_KHdl& RendererMaterial2() { return rendererMaterial2_; }
  Bitmap_KHdl& RendererBitmap() { return rendererBitmap_; }

  using GameObjList_K = DynArray_K<GameObj_KHdl, 32, 1, 1, 4>;
  const GameObjList_K& GetExtGameObjs() const { return extGameObjs_; }
  const GameObjList_K& GetObjectLibs() const { return objectLibs_; }
  const DynArray_K<MaterialObj_KHdl, 32, 1, 1, 4>& GetMaterialLibs() const { return materialLibs_; }
  DynArray_K<Fonts_KHdl, 4, 1, 1, 4>& GetFonts() { return fonts_; }
  const DynArray_K<Rtc_KHdl, 4, 1, 1, 4>& GetSysRtcs() const { return sysRtcs_; }

  // Console command handlers of "LoadObjectLib", "RemoveObjectLib",
  // "LoadMaterialLib", "RemoveMaterialLib", "LoadSysRtc" and "RemoveSysRtc".
  static bool LoadObjectLibCommand();
  static bool RemoveObjectLibCommand();
  static bool LoadMaterialLibCommand();
  static bool RemoveMaterialLibCommand();
  static bool LoadSysRtcCommand();
  static bool RemoveSysRtcCommand();
  // "LoadFOnt" and "RemoveFOnt".
  static bool LoadFontCommand();
  static bool RemoveFontCommand();

 private:
  GameObjList_K extGameObjs_;
  GameObjList_K objectLibs_;
  DynArray_K<MaterialObj_KHdl, 32, 1, 1, 4> materialLibs_;
  DynArray_K<Fonts_KHdl, 4, 1, 1, 4> fonts_;
  DynArray_K<Rtc_KHdl, 4, 1, 1, 4> sysRtcs_;
  Material_KHdl textureDebugMaterial_;
  Material_KHdl bloomMaterial_;
  Material_KHdl stencilMaterial_;
  Material_KHdl sonarMaterial_;
  Material_KHdl defaultMaterial_;
  MaterialAnim_KHdl defaultMaterialAnim_;
  Bitmap_KHdl whiteTexture_;
  Material_KHdl blackMaterial_;
  Bitmap_KHdl blackTexture_;
  Bitmap_KHdl bloomTexture_;
  Material_KHdl radialMBlurMaterial_;
  Material_KHdl overdrawMaterial_;
  Material_KHdl rendererMaterials_[2];
  Material_KHdl flashMaterial_;
  Material_KHdl rendererMaterial2_;
  Bitmap_KHdl rendererBitmap_;
  LightData_KHdl defaultLight_;
  LightData_KHdl subDefaultLight_;
};
