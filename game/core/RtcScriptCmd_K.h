#pragma once
// One command of a cut-scene script and the table of the functions that run
// each kind. Kinds 0 to 25 run at once; 26 to 37 block the script until they
// send the agent message 112 (some never do).
#include <cstdint>

#include "engine/scene/Node_K.h"

class RtcScriptAgent_G;

enum CMD_RTC_SCRIPT : int32_t {
  RTC_CMD_ORIENT_NODES = 0,
  RTC_CMD_HIDE_NODE = 1,
  RTC_CMD_UNHIDE_NODE = 2,
  RTC_CMD_CAMERA_DIALOG = 3,
  RTC_CMD_CAMERA_GAME = 4,
  RTC_CMD_CAMERA_CHASE = 5,
  RTC_CMD_CAMERA_FOCUS = 6,
  RTC_CMD_CAMERA_TRAVELLING = 7,
  RTC_CMD_CAMERA_FORCED = 8,
  RTC_CMD_CAMERA_FORCE_TRAV = 9,
  RTC_CMD_CAMERA_CUT = 10,
  RTC_CMD_CAMERA_SMOOTH = 11,
  RTC_CMD_PLAY_ANIM = 12,
  RTC_CMD_ADD_STRIP = 13,
  RTC_CMD_REMOVE_STRIP = 14,
  RTC_CMD_GOTO = 15,
  RTC_CMD_SKIP = 16,
  RTC_CMD_SET_DOF = 17,
  RTC_CMD_CLEAR_TEXT = 18,
  RTC_CMD_START_COUNT_DOWN = 19,
  RTC_CMD_START_KEY_FRAME = 20,
  RTC_CMD_START_RTC_FX = 21,
  RTC_CMD_CHANGE_SMOOTH_ANIM = 22,
  RTC_CMD_PLAY_SOUND = 23,
  RTC_CMD_UNHIDE_ALL_CREATURES = 24,
  RTC_CMD_VOID = 25,
  RTC_CMD_FADE_TO_BLACK = 26,
  RTC_CMD_FADE_FROM_BLACK = 27,
  RTC_CMD_FADE_TO_WHITE = 28,
  RTC_CMD_FADE_FROM_WHITE = 29,
  RTC_CMD_WAIT = 30,
  RTC_CMD_SET_TEXT = 31,
  RTC_CMD_WAIT_ANIM = 32,
  RTC_CMD_PLAY_DIALOG = 33,
  RTC_CMD_POS_PERSO = 34,
  RTC_CMD_POS_VEHICULE = 35,
  RTC_CMD_WAIT_GOTO = 36,
  RTC_CMD_END = 37,
  // A command run at once by a track message: no completion is wanted.
  RTC_CMD_IMMEDIATE = -1,
};

// The last kind that runs at once; the kinds above it block.
inline constexpr int32_t kLastInstantRtcCmd = RTC_CMD_VOID;
inline constexpr int32_t kRtcCmdCount = 38;

struct RtcScriptCmd_K {
  int32_t kind = RTC_CMD_VOID;
  Node_KHdl first;
  Node_KHdl second;
  // A literal of the program ("CAMERA"), never a language text: those are
  // looked up by their id (number) when shown, since a language reload moves
  // them.
  const char* text = nullptr;
  float value = 0.0f;
  // A text id or an effect number; -1 when the kind takes none.
  int32_t number = -1;
};

inline RtcScriptCmd_K MakeRtcScriptCmd(int32_t kind, const Node_KHdl& first, const Node_KHdl& second, const char* text,
                                       float value, int32_t number) {
  RtcScriptCmd_K cmd;
  cmd.kind = kind;
  cmd.first = first;
  cmd.second = second;
  cmd.text = text;
  cmd.value = value;
  cmd.number = number;
  return cmd;
}

// The command of each kind: 1 when finished, 0 when it finishes later (which
// stops a skip run).
using RtcScriptCmdFunction = int (*)(RtcScriptCmd_K*, RtcScriptAgent_G*, bool);
extern const RtcScriptCmdFunction STC_CommandFunction[kRtcCmdCount];

// Runs the command of the record's kind, or of `kind` when given (an
// immediate record carries -1). A kind outside the table is reported and
// runs nothing (answering 1).
int RunRtcScriptCommand(RtcScriptCmd_K& cmd, RtcScriptAgent_G* agent, bool skipping, int32_t kind);
// The kind's name, as the console shows the commands run ("?" outside).
const char* RtcScriptCmdName(int32_t kind);
