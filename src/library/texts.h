// The greetings scroller with its length header, and the per-tune comments.
#pragma once

#include <cstdint>

#include "core/cg_array.h"
#include "core/cg_string.h"

struct CGTune;

constexpr int greetingParagraphCount = 11;
constexpr int commentCount = 30;

extern CGString greetingParagraphs[greetingParagraphCount];
extern CGString scrollerText;
extern std::int32_t scrollerLength;
extern CGArray<CGString> comments;  // entry k belongs to the tune with scanIndex k

// Builds the scroller and the comments afresh (a second call gives the same texts).
void buildTexts();

// The comment of a tune; empty for scan positions past the last comment.
const CGString& commentOf(const CGTune& tune);
