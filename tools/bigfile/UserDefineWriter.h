#pragma once
// Writes a user-define text resource: a 32-bit length, then the text.
#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> WriteUserDefine(const std::string& text);
// The terminated form: length word -1, the text and its NUL.
std::vector<uint8_t> WriteUserDefineTerminated(const std::string& text);
