// Files and folders dropped on the disk: the playlist they make replaces the
// old one. What a drop keeps is the library's rule (replaceTunesWithDrop).
#include "skin/drop.h"

#include <cstdio>

#include "core/cg_array.h"
#include "core/cg_string.h"
#include "library/tune.h"
#include "skin/commands.h"

void takeDrop(HDROP drop) {
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
  CGArray<CGString> names;
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileA(drop, i, nullptr, 0);
    if (length == 0) continue;
    CGString* name = names.insertAt(names.count, 1);
    name->reserve(static_cast<std::int32_t>(length));
    DragQueryFileA(drop, i, name->data, length + 1);
    name->length = static_cast<std::int32_t>(length);
  }
  DragFinish(drop);
  CGArray<const char*> items;
  for (std::int32_t i = 0; i < names.count; ++i) *items.insertAt(items.count, 1) = names[i].data;
  if (replaceTunesWithDrop(items) != 0) {
    std::fputs("musicdisk: nothing to play in what was dropped\n", stderr);
    return;
  }
  command::startNewPlaylist();
}
