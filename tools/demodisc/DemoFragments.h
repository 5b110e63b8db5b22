#pragma once
// The demo level's animated scene fragments: "DOOR" swings the wall slab
// "Door1" open by 90 degrees over 2 s once the trigger "Trigger1" has been
// entered (after the trigger's 0.5 s delay); "LAMP_PULSE" cycles the colour
// of the omni lamp "Lamp" from the level's start; "CART" drives the node
// "Cart1" round the path "Path1", looking ahead along it. Door1 and Cart1
// hang under Plot1. The lamp and the cart are stored playing, so that they
// run from the level's load (and from 0 again after a reset of the game).
#include <cstdint>

class BigFileWriter;
struct NodeRecord;
struct WorldRecord;

namespace DemoFragments {

inline constexpr const char* kDoor = "DOOR";
inline constexpr const char* kLampPulse = "LAMP_PULSE";
inline constexpr const char* kCart = "CART";
inline constexpr const char* kDoorNode = "Door1";
inline constexpr const char* kCartNode = "Cart1";
// The door's place in the world, its swing and how long it takes.
inline constexpr float kDoorAt[3] = {-20.0f, 2.0f, 12.0f};
inline constexpr float kDoorTurn = 90.0f;  // degrees about y
inline constexpr float kDoorTime = 2.0f;
// The trigger waits this long before the door starts.
inline constexpr float kDoorDelay = 0.5f;
// The lamp's colour cycle: white, red at half the period, white again.
inline constexpr float kLampPeriod = 2.0f;
inline constexpr float kLampLow[3] = {1.0f, 0.2f, 0.2f};
// One lap of the cart and how far ahead it looks.
inline constexpr float kCartLap = 20.0f;
inline constexpr float kCartLookAhead = 0.5f;

// Writes the nodes Door1 and Cart1 as sons of the node `parent` standing at
// parentAt (its record takes the first of them as its head son) and lists
// the door in the world's grids.
void AddNodes(BigFileWriter& writer, WorldRecord& world, const char* parent, const float parentAt[3],
              NodeRecord& parentRecord);
// Writes the three fragments and lists them in the world.
void AddFragments(BigFileWriter& writer, WorldRecord& world);

}  // namespace DemoFragments
