#pragma once
// The game disc: a folder of the host whose names are matched without regard
// to case.
namespace host::disc {

bool Init(const char* root);
void Shut();
const char* Root();

}  // namespace host::disc
