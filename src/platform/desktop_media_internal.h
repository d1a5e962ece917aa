// Shared by the desktop media service and its session backend: the copy of
// the state last published and the queue of commands received.
#pragma once

#include <cstdint>
#include <string>

#include "platform/desktop_media.h"

struct CGDesktopState {
  CGPlayStatus status = CGPlayStatus::stopped;
  bool repeatTune = false;
  double volume = 0.0;
  bool hasTune = false;
  std::int32_t tuneId = 0;
  std::string title;
  std::string artist;
  std::string file;
  std::int64_t lengthMicroseconds = -1;
};

struct CGDesktopShared {
  std::string program;
  std::string name;
  std::string desktopEntry;
  std::int64_t (*positionMicroseconds)() = nullptr;
  CGDesktopState state;
};

extern CGDesktopShared desktopShared;

// Text that is not UTF-8 (a file name from another system) is refused by the
// bus: each byte that breaks the encoding becomes U+FFFD, the rest is kept.
std::string validUtf8(const std::string& text);

// Queues a command; false when the queue is full.
bool desktopReceive(const CGDesktopCommand& command);

// The session backend (desktop_media_sdbus.cpp).
std::int32_t sessionOpen();
// False when the session was lost.
bool sessionPoll();
// False when the announcement could not be queued (it is tried again later).
bool sessionAnnounce(std::uint32_t changes);
void sessionClose();
