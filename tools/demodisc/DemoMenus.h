#pragma once
// The demo disc's described interface: the menu "DB:>MENUS>DEMO.MNU" (a
// scrolling list of three lines in the demo font: the title as language text
// 1, the player's lives as a parameter, a prompt with the cross glyph, and a
// hidden line) and the interface items "DB:>HUD>DEMO.ITM" (two items with
// button glyphs), both text resources of the level's big file.
class BigFileWriter;

namespace DemoMenus {

inline constexpr const char* kMenuPath = "DB:\\MENUS\\DEMO.MNU";
inline constexpr const char* kItemsPath = "DB:\\HUD\\DEMO.ITM";
// The parameter of the lives line, asked of the menu's agent with the
// keyword "PLAYER".
inline constexpr const char* kLivesParam = "LIVES";
inline constexpr const char* kLivesFormat = "Lives %d";

void AddMenus(BigFileWriter& writer);

}  // namespace DemoMenus
