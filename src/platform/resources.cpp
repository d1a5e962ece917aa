// Resources of the executable: looks ids and types up in the table that the
// build compiles in from resources/. Nothing is read from files at run time.
#include <strings.h>

#include <cstdlib>

#include "platform/resource_table.h"
#include "platform/win32.h"

namespace {

// "#110" names an integer id as text; other text names are not used.
int resourceId(const char* name) {
  if (IS_INTRESOURCE(name)) return static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
  if (name[0] != '#' || name[1] < '0' || name[1] > '9') return -1;
  char* end = nullptr;
  long id = std::strtol(name + 1, &end, 10);
  return (*end == 0 && id <= 0xffff) ? static_cast<int>(id) : -1;
}

bool typeMatches(const CGResourceEntry& entry, const char* type) {
  if (IS_INTRESOURCE(type))
    return !entry.typeName && entry.typeId == static_cast<int>(reinterpret_cast<std::uintptr_t>(type));
  if (type[0] == '#') return !entry.typeName && entry.typeId == resourceId(type);
  return entry.typeName && strcasecmp(entry.typeName, type) == 0;
}

}  // namespace

HRSRC FindResourceA(HMODULE, const char* name, const char* type) {
  if (!name || !type) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  int id = resourceId(name);
  bool typeSeen = false;
  for (int i = 0; i < resourceCount; ++i) {
    const CGResourceEntry& entry = resourceTable[i];
    if (!typeMatches(entry, type)) continue;
    typeSeen = true;
    if (entry.id == id)
      return reinterpret_cast<HRSRC>(const_cast<CGResourceEntry*>(&entry));
  }
  SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (!resource) return nullptr;
  const CGResourceEntry* entry = reinterpret_cast<const CGResourceEntry*>(resource);
  return const_cast<std::uint8_t*>(entry->data);
}

void* LockResource(HGLOBAL loaded) { return loaded; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
  if (!resource) return 0;
  return reinterpret_cast<const CGResourceEntry*>(resource)->size;
}
