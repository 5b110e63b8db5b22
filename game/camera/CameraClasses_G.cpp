/*
 * Provides the camera classes by name, each with its maker; the agent class also brings its class
 * setup and category list.
 */
#include "game/camera/CameraClasses_G.h"

#include "game/core/GameClassFactories_G.h"
#include "game/camera/CameraAgent_G.h"
#include "game/camera/CameraMove_G.h"
#include "game/camera/CameraUser_C.h"

void ProvideCameraClasses_G() {
  ProvideGameClass_G("CameraUser_C", CameraUser_C::NewObject);
  ProvideGameClass_G("CameraMove_G", CameraMove_G::NewObject);
  ProvideGameAgentClass_G("CameraAgent_G", CameraAgent_G::NewObject, CameraAgent_G::InitClass, &CameraAgent_G::categories);
}
