#pragma once
// The console commands of the save slots: "Save" writes the whole game into
// slot 0 (the line fails when it was not written), "Load" resets every game and reads slot 0 back, "InitLanguageMC"
// passes the banner texts to the storage.
void ProvideSaveCommands_G();
