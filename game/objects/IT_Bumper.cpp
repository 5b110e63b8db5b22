#include "game/objects/IT_Bumper.h"

IT_Bumper* IT_Bumper::GetNearestBumper(const Vec3f&) { return nullptr; }
float IT_Bumper::GetCompressionDuration() { return 0.0f; }
bool IT_Bumper::GetLinkInfos(Vec3f&, Quat&) { return false; }
bool IT_Bumper::GetMagnetPos(Vec3f&) { return false; }
bool IT_Bumper::IsPlayerEjected() { return false; }
void IT_Bumper::StartCompression() {}
void IT_Bumper::StartEjection() {}
void IT_Bumper::StartCancel() {}
