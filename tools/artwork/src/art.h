// The pictures: skin, mask, control strips and icons.
#pragma once

#include <vector>

#include "image.h"

// Skin geometry shared by the skin, the mask and the controls.
constexpr int skinWidth = 640, skinHeight = 480;
constexpr int viewX = 64, viewY = 91, viewWidth = 520, viewHeight = 245;

// Without the controls; the fonts letter its labels and its badge.
Image drawSkin(const std::vector<std::uint8_t>& playlistAtlas,
               const std::vector<std::uint8_t>& commentAtlas);
Image drawMask();
Image drawTransport();
Image drawRepeat();
// Both take the finished skin: their backgrounds are the skin behind them.
Image drawWindowButtons(const Image& skin);
Image drawVolume(const Image& skin);
std::vector<Image> drawIcon(bool small);

// Where the controls sit on the skin.
constexpr int buttonsX = 562, buttonsY = 28;
constexpr int volumeX = 214, volumeY = 421;
