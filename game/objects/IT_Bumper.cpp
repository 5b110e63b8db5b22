/*
 * Gives neutral answers for bumper pads: no nearest pad, zero compression time, no ejection.
 * GetLinkInfos and GetMagnetPos return false without writing their outputs, so callers must test
 * the result first.
 */
#include "game/objects/IT_Bumper.h"
#include "engine/core/ClassManager_K.h"

IT_Bumper* IT_Bumper::GetNearestBumper(const Vec3f&) { return nullptr; }
float IT_Bumper::GetCompressionDuration() { return 0.0f; }
bool IT_Bumper::GetLinkInfos(Vec3f&, Quat&) { return false; }
bool IT_Bumper::GetMagnetPos(Vec3f&) { return false; }
bool IT_Bumper::IsPlayerEjected() { return false; }
void IT_Bumper::StartCompression() {}
void IT_Bumper::StartEjection() {}
void IT_Bumper::StartCancel() {}

ABC_CategoryList IT_Bumper::categories;
BaseObject_K* IT_Bumper::NewObject() { return NewObjectOf<IT_Bumper>(); }
void IT_Bumper::InitClass() { LightVolAnimatedAgent_K::InitClass(); }
