// The VRML check of the export tests, on Coin3D alone: reads a VRML 2.0 file with
// SoDB::readAll and prints what the tests compare (exit 1 when it cannot be read):
//   triangles N
//   volume V                    (the signed volume of every triangle Coin generates)
//   wall -Y A / wall +X A / wall +Y A / wall -X A   (area of the triangles facing there)
//   point X Y Z                 (every distinct triangle vertex)
#include <Inventor/SbLinear.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShape.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>

namespace {

struct Sums {
  long triangles = 0;
  double volume = 0;
  double walls[4] = {0, 0, 0, 0};
  std::set<std::tuple<float, float, float>> points;
};

void triangle(void* data, SoCallbackAction*, const SoPrimitiveVertex* a,
              const SoPrimitiveVertex* b, const SoPrimitiveVertex* c) {
  Sums& s = *static_cast<Sums*>(data);
  const SbVec3f p = a->getPoint(), q = b->getPoint(), r = c->getPoint();
  for (const SbVec3f& v : {p, q, r}) s.points.insert({v[0], v[1], v[2]});
  const double P[3] = {p[0], p[1], p[2]}, Q[3] = {q[0], q[1], q[2]}, R[3] = {r[0], r[1], r[2]};
  s.volume += (P[0] * (Q[1] * R[2] - Q[2] * R[1]) - P[1] * (Q[0] * R[2] - Q[2] * R[0]) +
               P[2] * (Q[0] * R[1] - Q[1] * R[0])) / 6.0;
  const double u[3] = {Q[0] - P[0], Q[1] - P[1], Q[2] - P[2]};
  const double v[3] = {R[0] - P[0], R[1] - P[1], R[2] - P[2]};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                       u[0] * v[1] - u[1] * v[0]};
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  ++s.triangles;
  if (!(len > 0)) return;
  const double area = len / 2;
  if (n[1] / len < -0.999) s.walls[0] += area;
  if (n[0] / len > 0.999) s.walls[1] += area;
  if (n[1] / len > 0.999) s.walls[2] += area;
  if (n[0] / len < -0.999) s.walls[3] += area;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  SoDB::init();
  SoInput in;
  if (!in.openFile(argv[1])) return 1;
  SoSeparator* root = SoDB::readAll(&in);
  if (!root) return 1;
  root->ref();
  Sums s;
  SoCallbackAction action;
  action.addTriangleCallback(SoShape::getClassTypeId(), triangle, &s);
  action.apply(root);
  std::printf("triangles %ld\nvolume %.9g\n", s.triangles, s.volume);
  const char* names[4] = {"-Y", "+X", "+Y", "-X"};
  for (int k = 0; k < 4; ++k) std::printf("wall %s %.9g\n", names[k], s.walls[k]);
  for (const auto& [x, y, z] : s.points) std::printf("point %.9g %.9g %.9g\n", x, y, z);
  root->unref();
  return 0;
}
