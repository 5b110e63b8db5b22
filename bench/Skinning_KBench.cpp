// Skinning of 4 skins of 2,450 vertices with normals, each vertex on two
// bones: the skin's deformation of compressed positions and byte normals
// (cleared blocks, both bones' blends, positions packed), against a plain
// float loop with one glm::mat4 product per blend over float positions and
// normals.
#define GLM_FORCE_CTOR_INIT
#include <glm/glm.hpp>

#include <cmath>
#include <random>
#include <vector>

#include "bench/Compare.h"
#include "engine/render/gc/SkinGC_K.h"

namespace {

constexpr int kSkins = 4;
constexpr long kVertices = kMaxSkinVertices;

// Holds one skin's input twice, compressed for the engine and as floats for the reference, with
// separate outputs, so that either side can run repeatedly without changing what the other reads.
struct Skin {
  std::vector<Vec3f_S16_K> positions;
  std::vector<int8_t> normals;
  std::vector<glm::vec3> fpositions, fnormals;
  std::vector<BlendVtx_K> blends[2];
  float matrices[2][3][4];
  glm::mat4 gmatrices[2];
  // Outputs.
  std::vector<Vec3f> scratch;
  std::vector<int16_t> packed;
  std::vector<int8_t> normalsOut;
  std::vector<glm::vec3> refPositions, refNormals;
};

std::vector<Skin> MakeSkins() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-1.5f, 1.5f), unit(-1.0f, 1.0f), weight(0.0f, 1.0f);
  std::vector<Skin> skins(kSkins);
  for (Skin& s : skins) {
    for (long i = 0; i < kVertices; ++i) {
      Vec3f_S16_K p;
      p.Set(Vec3f(pos(rng), pos(rng), pos(rng)));
      s.positions.push_back(p);
      // The reference starts from the compressed position, not the random one, so the rounding to
      // 1/1024 is in both inputs and does not count as a difference later.
      s.fpositions.push_back({p.x / 1024.0f, p.y / 1024.0f, p.z / 1024.0f});
      // The small z offset keeps a draw of exactly (0, 0, 0) from being normalised into NaN.
      glm::vec3 n = glm::normalize(glm::vec3(unit(rng), unit(rng), unit(rng)) + glm::vec3(0, 0, 0.01f));
      // A component of 1 becomes 63 and -1 becomes -63, well within a signed byte.
      for (int c = 0; c < 3; ++c) s.normals.push_back(static_cast<int8_t>(std::lround(n[c] * 63)));
      s.fnormals.push_back(n);
      const float w = weight(rng);
      // Each vertex occurs once in each bone's list, and its two weights add up to 1, such as 0.3
      // and 0.7; the blended position is thus a weighted mean of the two transformed ones.
      s.blends[0].push_back({static_cast<int32_t>(i), w});
      s.blends[1].push_back({static_cast<int32_t>(i), 1 - w});
    }
    for (int b = 0; b < 2; ++b) {
      // The bones turn about z by 0.3 and 1.3 radians.
      const float a = 0.3f + b, c = std::cos(a), sn = std::sin(a);
      const float m[3][4] = {{c, -sn, 0, 0.1f * b}, {sn, c, 0, 0.5f}, {0, 0, 1, -0.25f}};
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k) {
          s.matrices[b][r][k] = m[r][k];
          s.gmatrices[b][k][r] = m[r][k];  // column k, row r
        }
    }
    s.scratch.resize(kVertices + 8);
    s.packed.resize(3 * kVertices + 16);
    s.normalsOut.resize(3 * kVertices + 32);
    s.refPositions.resize(kVertices);
    s.refNormals.resize(kVertices);
  }
  return skins;
}

// Both bones add into the same arrays, so these are cleared before the first bone, and positions
// are packed only after the second, when the sums are complete.
void EngineSkin(Skin& s) {
  // Sizes are in bytes: 12 for a position's three floats, 3 for a normal.
  ClearArray(s.scratch.data(), kVertices * 12);
  ClearArray(s.normalsOut.data(), 3 * kVertices);
  for (int b = 0; b < 2; ++b)
    TransformVerticesAndNormals(s.matrices[b], s.blends[b].data(), s.positions.data(), s.scratch.data(), kVertices,
                                s.blends[b].data(), s.normals.data(), s.normalsOut.data(), kVertices);
  PackVertex(s.scratch.data(), s.packed.data(), kVertices);
}

void ReferenceSkin(Skin& s) {
  std::fill(s.refPositions.begin(), s.refPositions.end(), glm::vec3(0));
  std::fill(s.refNormals.begin(), s.refNormals.end(), glm::vec3(0));
  for (int b = 0; b < 2; ++b) {
    const glm::mat4& M = s.gmatrices[b];
    for (const BlendVtx_K& blend : s.blends[b]) {
      const long k = blend.vertex;
      // The fourth component of 1 lets the bone's translation move positions; the 0 below keeps it
      // out of the normals.
      s.refPositions[k] += blend.weight * glm::vec3(M * glm::vec4(s.fpositions[k], 1.0f));
      s.refNormals[k] += blend.weight * glm::vec3(M * glm::vec4(s.fnormals[k], 0.0f));
    }
  }
}

void BM_SkinningVsGlmLoop(benchmark::State& state) {
  std::vector<Skin> skins = MakeSkins();
  Compare(state, {.run = [&] { for (Skin& s : skins) ReferenceSkin(s); }},
          {.run = [&] { for (Skin& s : skins) EngineSkin(s); }});
  // Both deformed alike: positions within the 16-bit steps.
  float off = 0.0f;
  // Reads the outputs left by the last runs. Packed positions have 4096 steps to the unit, so 2048
  // stands for 0.5.
  for (const Skin& s : skins)
    for (long i = 0; i < kVertices; ++i)
      for (int c = 0; c < 3; ++c) off = std::max(off, std::abs(s.packed[3 * i + c] / 4096.0f - s.refPositions[i][c]));
  // Two steps, about 0.0005 units, are allowed for packing and float rounding.
  if (off > 2.0f / 4096) state.SkipWithError("the two sides deformed the vertices differently");
  state.counters["max_offset"] = off;
}
BENCHMARK(BM_SkinningVsGlmLoop)->Iterations(31)->Unit(benchmark::kMicrosecond);

}  // namespace
