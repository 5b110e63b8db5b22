#pragma once
// The start-up scripts' automatic language choice: "SetLanguageAuto" chooses
// the declared language of the console's own ("AddLangDefine" declares them).

// Hands the handler to the game's command table before it is registered.
void ProvideLanguageCommands_G();
