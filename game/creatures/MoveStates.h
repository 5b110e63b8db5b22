#pragma once
// The creature states: every character's behaviour is one of these 147
// states, run once a frame by its mover. Each state has a fixed name and a
// flag word that the code outside the state functions (cameras, volumes,
// missions, enemies) reads to decide what a creature may do.
#include <cstdint>

class CreaturesMove_G;
struct PCommand_K;

enum MOVE_STATES : int32_t {
  INIT = 0,
  INVALIDSTATE = 1,
  WAIT = 2,
  INACTIVE = 3,
  TELEPORTFALL = 4,
  UTURNBYCOMMAND = 5,
  WAITRTC = 6,
  WALK = 7,
  RUN = 8,
  RUNEND = 9,
  FALL = 10,
  NEARFALL = 11,
  RUNUTURNSTART = 12,
  RUNUTURNEND = 13,
  REPULSED = 14,
  DASH = 15,
  DASHFALL = 16,
  DASHBUMP = 17,
  DASHUTURNSTART = 18,
  DASHUTURNEND = 19,
  JUMP = 20,
  DASHJUMP = 21,
  DEGAGJUMP = 22,
  DOUBLEJUMP = 23,
  IMPACT = 24,
  IMPACTENEMIES = 25,
  IMPACTEJECTENEMIES = 26,
  IMPACTHIDE = 27,
  IMPACTWATER = 28,
  DEATHENEMIES = 29,
  DAZED = 30,
  SEENBYHUMAN = 31,
  CAUGHTBYHUMAN = 32,
  RELEASEDBYDOG = 33,
  IMPACTFALL = 34,
  FIRERUN = 35,
  SURPRISEDBYRAT = 36,
  SURPRISEDBYRATTURN = 37,
  SURPRISEDBYRATEND = 38,
  SURPRISEDBYRATCAUGHT = 39,
  SURPRISEDBYRATCAUGHTEND = 40,
  SURPRISETHROWINGGUARD = 41,
  PREPARETHROWINGGUARD = 42,
  SHOOTTHROWINGGUARD = 43,
  TAUNTTHROWINGGUARD = 44,
  CARRYSTART = 45,
  CARRYPICKUP = 46,
  CARRYEND = 47,
  CARRYENDBACK = 48,
  CARRYENDDROP = 49,
  CARRYWALK = 50,
  CARRYWAIT = 51,
  CARRYUSESTICK = 52,
  CARRYHIDE = 53,
  LANDBALL = 54,
  LANDBALLEND = 55,
  BALLWALKING = 56,
  LANDROPE = 57,
  LANDROPEJUMPEND = 58,
  LANDROPEJUMP = 59,
  AGGRIPROPE = 60,
  UPAGGRIPROPE = 61,
  WAITROPE = 62,
  UTURNROPE = 63,
  WALKROPE = 64,
  JUMPROPE = 65,
  FALLAGGRIPROPE = 66,
  FLYLAND = 67,
  FLY = 68,
  LANDBEAMRUN = 69,
  LANDBEAMRUNJUMPEND = 70,
  LANDBEAMRUNJUMP = 71,
  WAITBEAMRUN = 72,
  WALKBEAMRUN = 73,
  JUMPBEAMRUN = 74,
  UTURNBEAMRUN = 75,
  GLISMOVE = 76,
  GLISMOVEIMPACT = 77,
  GLISMOVEONOBJECT = 78,
  GLISJUMP = 79,
  LANDPOINTJUMP = 80,
  LANDPOINTJUMPJUMP = 81,
  LANDPOINTJUMPJUMPEND = 82,
  WAITPOINTJUMP = 83,
  JUMPPOINTJUMP = 84,
  GRAB = 85,
  CLIMB = 86,
  POLEGRAB = 87,
  POLELOOP = 88,
  POLEJUMP = 89,
  POLETURN = 90,
  WALLCLIMBWAIT = 91,
  WALLCLIMBMOVE = 92,
  WALLCLIMBGETUP = 93,
  WALLCLIMBGETDOWN = 94,
  WALLCLIMBLAND = 95,
  NOTICE = 96,
  NEARATTACK = 97,
  ATTACKSUCCESS = 98,
  ATTACKTHROW = 99,
  ATTACKBOUNCE = 100,
  ATTACKCHARGE = 101,
  ATTACKTHIEF = 102,
  ATTACKCHARGEIMPACT = 103,
  ATTACKCHARGESLIDE = 104,
  HIDEWAIT = 105,
  HIDERATTLE = 106,
  HIDEATTACK = 107,
  HIDEATTACKEND = 108,
  HIDEDEATH = 109,
  HIDEDEATHANIM = 110,
  TAPETTEATTACK = 111,
  PUNCH = 112,
  SKIDWAIT = 113,
  SKIDRUN = 114,
  SKIDJUMP = 115,
  SKIDDOUBLEJUMP = 116,
  STICKYWAIT = 117,
  STICKYRUN = 118,
  STICKYJUMPTRY = 119,
  SEMAPHORE_INIT = 120,
  SEMAPHORE_CORE = 121,
  PUSHLIFTSTART = 122,
  PUSHLIFTEND = 123,
  PUSHLIFTCURRENT = 124,
  RAFT = 125,
  RAFT_FRAPPE = 126,
  RAFTEXITJUMP = 127,
  RAFTEXITDOUBLEJUMP = 128,
  BUMPERSLINK = 129,
  BUMPERSEJECT = 130,
  BUMPERSJUMP = 131,
  BUMPERSCANCEL = 132,
  SHOOTTARGETINIT = 133,
  DROWN = 134,
  CONTROLPANEL_WAIT = 135,
  CONTROLPANEL_STRAF_LEFT = 136,
  CONTROLPANEL_STRAF_RIGHT = 137,
  CONTROLPANEL_ACTION_LEFT = 138,
  CONTROLPANEL_ACTION_RIGHT = 139,
  FISHING_WAIT = 140,
  STATIC_WAIT = 141,
  STATIC_ACTION = 142,
  SMELLOSEARCH = 143,
  CHECKPOINT = 144,
  DEATHBLUR = 145,
  DEATHEND = 146,
  MOVE_STATES_COUNT
};

// The bits of a state's flag word.
enum : uint32_t {
  // The player's pad command is replaced by an empty one.
  STATEFLAG_NOINPUT = 0x1,
  // A frame without ground below still runs the command and the states.
  STATEFLAG_NOGROUNDRUN = 0x2,
  STATEFLAG_JUMP = 0x20,
  STATEFLAG_ONROPE = 0x40,
  STATEFLAG_ONPOLE = 0x80,
  STATEFLAG_UTURN = 0x100,
  STATEFLAG_SLIDE = 0x200,
  STATEFLAG_RAFT = 0x400,
  STATEFLAG_POINTJUMP = 0x800,
  // A human's sight is not tested.
  STATEFLAG_UNSEEN = 0x1000,
  STATEFLAG_SURPRISED = 0x2000,
  STATEFLAG_THROWINGGUARD = 0x4000,
  STATEFLAG_NOUNSTICK = 0x8000,
  // No bumper, rope, beam or jump point is caught.
  STATEFLAG_BUSY = 0x10000,
  STATEFLAG_NOHEADLOOK = 0x20000,
  STATEFLAG_USESTICK = 0x40000,
  STATEFLAG_GROUNDMOVE = 0x80000,
  STATEFLAG_LANDING = 0x100000,
  STATEFLAG_HURT = 0x200000,
  // Changes asked from outside the creature (SetExtCurrentState) are refused.
  STATEFLAG_LOCKED = 0x400000,
  STATEFLAG_BEAMRUN = 0x800000,
  STATEFLAG_CONTROLPANEL = 0x1000000,
};

struct StateInfo_G {
  // Always terminated within its 32 bytes.
  char name[32];
  uint32_t flags;
};

extern const StateInfo_G g_StateInfos[MOVE_STATES_COUNT];

// A state function: runs once a frame while its state is current and once
// more when the state is left. Its result is never read; it changes state
// only through the mover's SetCurrentState (or ForceCurrentState).
using StateFunc_G = int32_t (*)(CreaturesMove_G* mover, float dt, PCommand_K& command);

inline bool IsValidState(long state) { return state >= 0 && state < MOVE_STATES_COUNT; }
// The flag word of a state; 0 for an id outside the table.
inline uint32_t GetStateFlags(long state) { return IsValidState(state) ? g_StateInfos[state].flags : 0u; }

// The id of the state with exactly this name (case counts), -1 when none.
// Cut-scene scripts supply the text: at most 31 characters are compared.
long PST_TOOL_GetStateIdFromName(const char* name);
