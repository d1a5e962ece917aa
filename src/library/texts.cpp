// Assembles the scroller once at start-up and lists the tune comments.
#include "library/texts.h"

#include "library/text_data.h"
#include "library/tune.h"

CGString greetingParagraphs[greetingParagraphCount] = {
    CGString::fromText(-1, greetingTexts[0]),  CGString::fromText(-1, greetingTexts[1]),
    CGString::fromText(-1, greetingTexts[2]),  CGString::fromText(-1, greetingTexts[3]),
    CGString::fromText(-1, greetingTexts[4]),  CGString::fromText(-1, greetingTexts[5]),
    CGString::fromText(-1, greetingTexts[6]),  CGString::fromText(-1, greetingTexts[7]),
    CGString::fromText(-1, greetingTexts[8]),  CGString::fromText(-1, greetingTexts[9]),
    CGString::fromText(-1, greetingTexts[10]),
};
CGString scrollerText;
std::int32_t scrollerLength = 0;
CGArray<CGString> comments;

void buildTexts() {
  // From scratch each time, so that a second call cannot double the texts.
  scrollerText.clear();
  comments.clear();
  const CGString separator = CGString::view(" ---------- ");
  for (int i = 0; i < greetingParagraphCount; ++i) {
    if (i > 0) scrollerText.append(separator);
    scrollerText.append(greetingParagraphs[i]);
  }
  scrollerText.toLower();

  // The header counts the joined paragraphs only, never itself.
  CGString header = CGString::fromText(-1, "warning! ");
  header.append(CGString::fromInt(scrollerText.length))
      .append(CGString::view(" char long scroller coming up!                         "));
  scrollerText.insert(0, header);
  scrollerLength = scrollerText.length;

  for (int i = 0; i < commentCount; ++i)
    comments.insertAt(comments.count, 1)->assign(CGString::fromText(-1, commentTexts[i]));
}

const CGString& commentOf(const CGTune& tune) {
  static const CGString none;
  if (tune.scanIndex < 0 || tune.scanIndex >= comments.count) return none;
  return comments[tune.scanIndex];
}
