#pragma once
// Plays one cut-scene resource in a world. It binds the cut-scene's nodes to
// nodes of the level (by name) or to clones it hangs under their parents,
// puts each character's object on its node with an animation player, and
// then, frame by frame, advances the cut-scene's clock, poses the animated
// nodes, cameras and omni lights, steps the characters' animations, plays
// loop sections, cuts the viewport's camera, draws letterbox bars and
// full-screen pictures, keeps the animated characters grounded and lit,
// delivers dialogue ahead of time and hands every other event to its
// cut-scene agent. The agent creates, starts and ends it.
#include <cstdint>

#include "engine/agents/ABC_Agent.h"
#include "engine/agents/AgentSeams_K.h"
#include "engine/animation/PlayAnim_K.h"
#include "engine/animation/Rtc_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/render/Bitmap_K.h"
#include "engine/scene/World_K.h"

class RtcAgent_K;
using RtcAgent_KHdl = AgentHdl_K<RtcAgent_K>;

class RtcPlayer_K : public ManipulatorDraw_K {
 public:
  // Bits of the player's flag word.
  enum : uint16_t {
    RPF_BARS_OPEN = 0x01,      // opening or open; clear: closing or closed
    RPF_LOOP_STARTED = 0x02,   // a loop start was met
    RPF_LOOP_COUNTING = 0x04,  // a loop section is counting
    RPF_NO_CAMERA_CUT = 0x20,  // camera cuts are not applied to the viewport
  };
  // Ids of the messages the player acts on itself.
  enum : int32_t {
    MSG_LOOP_START = 12,
    MSG_LOOP_END = 13,
    MSG_HIDE = 19,
    MSG_SHOW = 20,
    MSG_DIALOGUE = 25,
    MSG_DIALOGUE_LOAD = 27,
    MSG_PLAY_SOUND = 33,
    MSG_STOP_SOUND = 34,
    MSG_PICTURE = 41,
    MSG_CAMERA_CUT = 45,
    MSG_PICTURE_OFF = 46,
    MSG_BARS_OPEN = 48,
    MSG_BARS_CLOSE = 49,
    MSG_BARS_COLOR = 50,
    MSG_OCCLUSION_OFF = 100,
    MSG_OCCLUSION_ON = 101,
    MSG_LOD_DATA_OFF = 102,
    MSG_LOD_DATA_ON = 103,
  };
  // The agent's class flag of a cut-scene without a camera of its own.
  static constexpr uint32_t kAgentNoCamera = 0x1000000;
  // Node flag of the level nodes taking part.
  static constexpr uint32_t kNodeInRtc = 0x80000;
  // The fixed message buffers of one step.
  static constexpr long kLoopScan = 255;
  static constexpr long kMaxMessages = 256;

  // The current time of the cut-scene being stepped; -1 when none plays.
  static float gRtcCurTime;

  static BaseObject_K* NewObject();
  RtcPlayer_K();

  void Init() override;
  bool MarkHandles() override;
  void Reset() override;
  void Update(float dt) override;
  using ManipulatorDraw_K::Draw;
  void Draw(const Viewport_K* viewport) override;
  // Binds the cut-scene to the world once (a second binding is refused) and
  // leaves the player inactive with the characters hidden.
  virtual void InitRtc(const World_KHdl& world, const Rtc_KHdl& rtc, RtcAgent_KHdl agent, Node_KHdl parent,
                       long viewport);
  // Plays from time 0: the characters' animations, the first camera, the
  // characters shown, registered for drawing and active.
  virtual void Start(const Game_KHdl& game);
  // Grounding and lighting of the animated level-of-detail nodes.
  virtual void UpdateLod(float dt);

  // Poses and dispatches the stretch from the previous to the current time;
  // quiet playback plays no sound and tells the agent so.
  void UpdateRange(bool quiet);
  // Delivers the dialogue of the next dt seconds ahead of time, as message
  // 27, from the given cut-scene and agent; true when there was some.
  bool LoadDlg(const Rtc_KHdl& rtc, RtcAgent_KHdl agent, float dt, bool quiet);
  bool GetMsg(float t0, float t1, const Message_K& sought, RegMessage_K& out) const;
  // Plays the rest quietly, hides the characters, no camera, no time.
  void EndPlayRtc();
  void AfterInit();
  void DeactivateRtc();
  // Removes the created nodes and releases the bindings and the players.
  void ShutRtc();
  void MarkNodes(bool on);
  void SetSpeed(float speed) { speed_ = speed; }

  float GetCurTime() const { return curTime_; }
  float GetPrevTime() const { return prevTime_; }
  float GetDuration() const { return duration_; }
  float GetSpeed() const { return speed_; }
  float GetDialogueClock() const { return dlgClock_; }
  long GetCameraIndex() const { return cameraIndex_; }
  uint16_t GetFlags() const { return flags_; }
  const Rtc_KHdl& GetRtc() const { return rtc_; }
  const Bitmap_KHdl& GetPicture() const { return picture_; }
  long GetNbNode() const { return bindings_.GetSize(); }
  // The bound node of binding i (null out of range).
  Node_KHdl GetNode(long i) const { return i >= 0 && i < bindings_.GetSize() ? bindings_[i].node : Node_KHdl(); }
  long GetNbPlayer() const { return players_.GetSize(); }
  PlayAnim_K* GetPlayer(long i) const { return i >= 0 && i < players_.GetSize() ? players_[i].GetPtr() : nullptr; }
  // The bar heights in pixels.
  long GetTopBar() const { return topBar_; }
  long GetBottomBar() const { return bottomBar_; }
  float GetBarFactor() const { return barFactor_; }

 private:
  Node_K* BoundNode(long index) const;
  void Dispatch(RegMessage_K* records, long count, bool quiet);
  void NodeMessages(Node_K* node, RegMessage_K* records, long count, bool quiet);
  bool LoopPass();
  void PlaySound(const Message_K& msg, const Node_KHdl& node, bool quiet);

  DynArray_K<PlayAnim_KHdl, 32, 1, 1, 4> players_;
  DynArray_K<Animation_KHdl, 32, 1, 1, 4> animations_;
  DynArray_K<RtcNode, 16, 1, 1, 4> bindings_;
  Rtc_KHdl rtc_;
  World_KHdl world_;
  RtcAgent_KHdl agent_;
  Bitmap_KHdl picture_;
  float curTime_ = 0.0f;
  float prevTime_ = 0.0f;
  float duration_ = -1.0f;
  float speed_ = 1.0f;
  float dlgClock_ = 0.0f;
  int32_t cameraIndex_ = -1;
  uint16_t flags_ = 0;
  uint8_t barFrames_ = 0;
  uint8_t barCounter_ = 0;
  // 16 bits: 8 would wrap past 255 pixels on a tall window.
  uint16_t topBar_ = 0;
  uint16_t bottomBar_ = 0;
  float barColor_[3] = {0, 0, 0};
  float barFactor_ = 0.0f;
  uint16_t loopCount_ = 0;
  float loopStart_ = 0.0f;
};

class RtcPlayer_KHdl : public BaseObject_KHdl {
 public:
  RtcPlayer_KHdl() = default;
  RtcPlayer_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  RtcPlayer_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};
