#pragma once
// The deferred draw record: a snapshot of the renderer's whole draw state at
// the time of the push, with the stream list and display list to call when
// the transparent pass replays it; and the element the pass sorts records by.
#include <cstdint>

#include "host/gfx/Gfx.h"

class BaseDisplayList_K;
class Bitmap_K;
class HFogData_K;
class Material_K;
class StreamList_K;

// One light as the graphics device takes it.
using GCLight_K = host::gfx::LightObj;

struct ExtPrimitiveInfo_K {
  float posMtx[3][4] = {};
  uint32_t matrixSlot = 60;  // 60: the identity, nothing to load
  uint32_t matrixGeneration = 0;
  uint32_t renderContext = 0;
  uint32_t blendOp = 0;
  float nrmMtx[3][4] = {};
  uint32_t depthKey = 0;
  uint8_t orderLevel = 0;
  uint16_t drawState = 0;
  uint8_t subOrder = 0;
  StreamList_K* streamList = nullptr;
  BaseDisplayList_K* displayList = nullptr;
  Material_K* material = nullptr;
  GCLight_K light;
  uint8_t ambient[4] = {0, 0, 0, 0};
  float lightFactors[4] = {1, 1, 1, 1};
  uint32_t omniCount = 0;
  uint32_t omniMask = 0;
  GCLight_K omnis[3];
  uint32_t fogId = 0;
  uint32_t fogEnabled = 0;
  float fogParams[4] = {0, 0, 0, 0};  // start, end, near, far
  // The fog set-up the identity stands for, with its colour.
  const HFogData_K* fog = nullptr;
  uint8_t fogColor[4] = {0, 0, 0, 0};
  Bitmap_K* texture = nullptr;
  int32_t prevLinked = -1;
  int32_t nextLinked = -1;

  // Level in bits 24 to 31, sub-order 16 to 23, the depth key's low 16 bits.
  uint32_t SortKey() const {
    return (uint32_t{orderLevel} << 24) | (uint32_t{subOrder} << 16) | (depthKey & 0xFFFFu);
  }
};

// One element of the sorted list: element i stands for record i.
struct SortElem_K {
  uint32_t key = 0;
  uint16_t next = 0xFFFF;  // 0xFFFF ends the list
};
