// A playlist made by hand, without a folder scan: n tune records named
// "Artist i" and "Title i", in scan and playlist order, tune 0 current.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/tune.h"

// Scan positions from here on carry no comment: nothing waves across the glass.
constexpr std::int32_t noCommentScan = 1000;

// Tune i stands at scan position firstScan + i and plays paths[i mod size],
// or "nowhere.mod", which never loads, when no paths are given.
inline void makePlaylist(std::int32_t n, std::int32_t firstScan = 0, const std::vector<std::string>& paths = {}) {
  freePlaylist();
  tunes.clear();
  currentTune = 0;
  if (n <= 0) return;
  tunes.insertAt(0, n);
  playlist = static_cast<CGTune**>(std::malloc(sizeof(CGTune*) * static_cast<size_t>(n)));
  for (std::int32_t i = 0; i < n; ++i) {
    CGTune& t = tunes[i];
    t.artist = CGString::fromText(-1, ("Artist " + std::to_string(i)).c_str());
    t.title = CGString::fromText(-1, ("Title " + std::to_string(i)).c_str());
    t.path = paths.empty() ? CGString::view("nowhere.mod")
                           : CGString::fromText(-1, paths[static_cast<size_t>(i) % paths.size()].c_str());
    t.scanIndex = firstScan + i;
    playlist[i] = &t;
  }
}
