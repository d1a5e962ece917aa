// Plays a module through once with libopenmpt for the check: its sound, and
// the rows it went through with the time each started.
#pragma once

#include "measures.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace compose {

constexpr int renderRate = 44100;

struct Render {
    std::vector<float> mono;  // (left + right) / 2
    std::vector<float> left, right;
    std::vector<std::pair<int, int>> rows;
    std::vector<PlayedRow> played;  // the same rows with the time each starts
    double seconds = 0, peak = 0, rms = 0;
};

// Throws what libopenmpt throws. Channels whose `muted` entry is true are left out.
Render render(const std::vector<uint8_t>& bytes, double limitSeconds, const std::vector<bool>& muted = {});

std::vector<uint8_t> readFile(const std::string& path);

}  // namespace compose
