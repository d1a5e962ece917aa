// The six effects in list order, each checked before it is appended.
#include "fx/fx_list.h"

#include <new>

#include "fx/fx_cube_tunnel.h"
#include "fx/fx_sphere.h"
#include "fx/fx_spider.h"
#include "fx/fx_spin_cube.h"
#include "fx/fx_spin_cubes.h"
#include "fx/fx_stars.h"

namespace {

// Takes ownership of fx. A null pointer simply fails. An effect that failed its check is deleted
// here. Only a complete one is appended at the end of the list.
bool append(CGFx* fx, bool built) {
  if (!fx) return false;
  if (!built) {
    delete fx;
    return false;
  }
  *effects.insertAt(effects.count, 1) = fx;
  return true;
}

// The cube buffers are lent only after append succeeds. Any false return leaves the effects
// appended so far in the list, for createEffects to delete.
bool appendAll(IDirect3DVertexBuffer9* cubeVB, IDirect3DIndexBuffer9* cubeIB) {
  auto* tunnel = new (std::nothrow) CGFxCubeTunnel;
  if (!append(tunnel, tunnel && tunnel->device)) return false;
  tunnel->vertexBuffer = cubeVB;
  tunnel->indexBuffer = cubeIB;

  auto* spinCube = new (std::nothrow) CGFxSpinCube;
  if (!append(spinCube, spinCube && spinCube->edgeBuffer)) return false;
  spinCube->vertexBuffer = cubeVB;
  spinCube->indexBuffer = cubeIB;

  auto* stars = new (std::nothrow) CGFxStars;
  if (!append(stars, stars && stars->vertexBuffer && stars->indexBuffer)) return false;
  auto* sphere = new (std::nothrow) CGFxSphere;
  if (!append(sphere, sphere && sphere->vertexBuffer)) return false;
  auto* spider = new (std::nothrow) CGFxSpider;
  if (!append(spider, spider && spider->vertexBuffer && spider->indexBuffer)) return false;
  auto* spinCubes = new (std::nothrow) CGFxSpinCubes;
  return append(spinCubes, spinCubes && spinCubes->vertexBuffer);
}

}  // namespace

// The list is emptied first, so a repeated call never keeps effects from an earlier one.
int createEffects(IDirect3DVertexBuffer9* cubeVB, IDirect3DIndexBuffer9* cubeIB) {
  destroyEffects();
  if (appendAll(cubeVB, cubeIB)) return 0;
  // On failure every effect appended so far is deleted, which gives the empty list that
  // runEffectPass skips.
  destroyEffects();
  return -1;
}
