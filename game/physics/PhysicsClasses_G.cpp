/*
 * Registers the physics classes with the game's class factories, so that an object can be made
 * from its class name. Each call pairs a name with that class's static NewObject. The movers, the
 * physics object and the world need nothing more, while the agent classes also hand over their
 * class set-up function and the address of their static category list.
 */
#include "game/physics/PhysicsClasses_G.h"

#include "game/core/GameClassFactories_G.h"
#include "game/physics/IT_BALL.h"
#include "game/physics/IT_BallMove_G.h"
#include "game/physics/IT_DYNBASE_G.h"
#include "game/physics/IT_DYNOBJMove_G.h"
#include "game/physics/IT_DYNOBJ_G.h"
#include "game/physics/IT_LinkHamecon.h"
#include "game/physics/IT_LinkHameconMove.h"
#include "game/physics/IT_LinkObj.h"
#include "game/physics/IT_LinkObjMove.h"
#include "game/physics/IT_Stone_G.h"
#include "game/physics/LinkedThrownMove_G.h"
#include "game/physics/PhysicObj_G.h"
#include "game/physics/PhysicWorld_G.h"
#include "game/physics/ThrownMove_G.h"
#include "game/physics/V_Book.h"
#include "game/physics/V_RAFT.h"
#include "game/physics/V_RAFTM.h"
#include "game/physics/V_RaftMove.h"

// The string is the key a class is asked for by, so it has to keep the exact spelling used by
// whoever creates the object. Nothing is constructed here: only function and list addresses are
// passed on.
void ProvidePhysicsClasses_G() {
  ProvideGameClass_G("PhysicObj_G", PhysicObj_G::NewObject);
  ProvideGameClass_G("IT_BallMove_G", IT_BallMove_G::NewObject);
  ProvideGameClass_G("IT_DYNOBJMove_G", IT_DYNOBJMove_G::NewObject);
  ProvideGameClass_G("V_RaftMove", V_RaftMove::NewObject);
  ProvideGameClass_G("PhysicWorld_G", PhysicWorld_G::NewObject);
  ProvideGameClass_G("ThrownMove_G", ThrownMove_G::NewObject);
  ProvideGameClass_G("LinkedThrownMove_G", LinkedThrownMove_G::NewObject);
  ProvideGameClass_G("IT_LinkObjMove", IT_LinkObjMove::NewObject);
  ProvideGameClass_G("IT_LinkHameconMove", IT_LinkHameconMove::NewObject);
  // From here on the classes are agents. The list goes by address, so the factory is given the
  // class's own list and not a snapshot of its contents.
  ProvideGameAgentClass_G("IT_DYNBASE_G", IT_DYNBASE_G::NewObject, IT_DYNBASE_G::InitClass, &IT_DYNBASE_G::categories);
  ProvideGameAgentClass_G("IT_DYNOBJ_G", IT_DYNOBJ_G::NewObject, IT_DYNOBJ_G::InitClass, &IT_DYNOBJ_G::categories);
  ProvideGameAgentClass_G("IT_BALL", IT_BALL::NewObject, IT_BALL::InitClass, &IT_BALL::categories);
  ProvideGameAgentClass_G("V_RAFT", V_RAFT::NewObject, V_RAFT::InitClass, &V_RAFT::categories);
  ProvideGameAgentClass_G("V_Book", V_Book::NewObject, V_Book::InitClass, &V_Book::categories);
  ProvideGameAgentClass_G("V_RAFTM", V_RAFTM::NewObject, V_RAFTM::InitClass, &V_RAFTM::categories);
  ProvideGameAgentClass_G("IT_LinkObj", IT_LinkObj::NewObject, IT_LinkObj::InitClass, &IT_LinkObj::categories);
  ProvideGameAgentClass_G("IT_LinkHamecon", IT_LinkHamecon::NewObject, IT_LinkHamecon::InitClass, &IT_LinkHamecon::categories);
  ProvideGameAgentClass_G("IT_Stone_G", IT_Stone_G::NewObject, IT_Stone_G::InitClass, &IT_Stone_G::categories);
}
