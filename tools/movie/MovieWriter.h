#pragma once
// Writes our demo movies with libavcodec's own encoders: MPEG-4 pictures and
// 16-bit PCM sound tracks in an AVI container, whatever the file's name (the
// player opens movies by their content).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/movie/Movie.h"

struct MovieSpec {
  int width = 64, height = 48;
  int frameRate = 30;  // frames per second
  int frames = 30;
  // Draws frame i (from 0) into a picture of the movie's size.
  std::function<void(int, host::movie::Picture&)> draw;
  int sampleRate = 32000;
  // Each track's mono samples; a track shorter than the movie ends early.
  std::vector<std::vector<int16_t>> tracks;
};

// False with the reason in error when the movie cannot be written.
bool WriteMovie(const std::string& path, const MovieSpec& spec, std::string* error);

// A picture filled with one colour (Y, U, V).
void FillPicture(host::movie::Picture& p, uint8_t y, uint8_t u, uint8_t v);
