// playtune [FILE [SECONDS]]: plays FILE (default: the first tune in music/)
// on the default output, or the dummy driver without one, at volume 64, and
// prints position, length and level once a second until the tune has ended
// or SECONDS have passed.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/player.h"

namespace {

std::string firstTune() {
  std::vector<std::string> names;
  if (DIR* d = opendir("music")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names.empty() ? std::string() : "music/" + names.front();
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = argc > 1 ? argv[1] : firstTune();
  double limit = argc > 2 ? std::atof(argv[2]) : 1e9;
  if (path.empty()) {
    std::fprintf(stderr, "playtune: no tune given and none in music/\n");
    return 1;
  }
  player = new CGPlayer;
  startSound(nullptr);
  CGString name = CGString::fromText(static_cast<std::int32_t>(path.size()), path.c_str());
  player->playTune(name);
  player->setVolume(64);
  if (player->channel == 0) {
    std::fprintf(stderr, "playtune: cannot load %s\n", path.c_str());
    freeSound();
    return 1;
  }
  std::printf("%s\n", path.c_str());
  float magnitudes[spectrumSize];
  for (int second = 1; second <= limit; ++second) {
    usleep(1000000);
    player->spectrum(magnitudes);
    QWORD position = player->playPosition(), length = player->tuneLength();
    std::printf("%4d s  position %7.2f s  length %7.2f s  level %.3f\n", second, position / 176400.0,
                length / 176400.0, spectrumLevel(magnitudes));
    std::fflush(stdout);
    if (position >= length) break;
  }
  freeSound();
  return 0;
}
