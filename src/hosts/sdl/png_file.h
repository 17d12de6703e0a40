#pragma once
// PNG files written for speed, from 32-bit ARGB pixels (SDL's ARGB8888: one word a pixel).

#include <string>

namespace wr {

// Writes WIDTH x HEIGHT pixels, PITCH bytes from one row to the next, to PATH. False with
// "cannot write PATH: reason" in ERROR when the file cannot be opened or the disk fills.
bool writeArgbPng(const std::string& path, const void* pixels, int width, int height, int pitch, std::string& error);

}  // namespace wr
