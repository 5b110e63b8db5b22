// The demo level's whole frame, headless on Mesa at 640 x 480 (the frame loop
// and the GL time to its finished frame, on the wall clock), against the same
// level meshes (ground tiles, wall, boxes) drawn by a minimal GL loop in the
// same context: one static buffer per mesh, one program, no state words, no
// culling, then a finish. Counters: the engine's draws and state calls per
// frame and its frame loop's processor time, and how much of the
// reference's picture its meshes cover (a check that it draws).
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/Compare.h"
#include "bench/DemoProgram.h"
#include "engine/render/Viewport_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/render/gc/LodGC_K.h"
#include "engine/render/gc/MeshGC_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/World_K.h"
#include "host/gfx/Gfx.h"
#include "tools/demodisc/DemoMeshes.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

const char* kVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
uniform mat4 uMvp;
out vec2 vUv;
void main() {
  vec4 c = uMvp * vec4(aPos, 1.0);
  // The engine's depth runs from -w (near) to 0 (far).
  gl_Position = vec4(c.x, c.y, c.z + c.w, c.w);
  vUv = aUv;
}
)";
const char* kFs = R"(#version 330 core
in vec2 vUv;
out vec4 oColor;
void main() { oColor = vec4(fract(vUv), 0.5, 1.0); }
)";

// One mesh of the level as the reference draws it.
struct GlMesh {
  GLuint vao = 0, vbo = 0;
  GLsizei count = 0;
  float mvp[16] = {};  // column-major
};

// The triangles of the mesh's display lists (triangles of position, normal
// and two texture indices, as the level's meshes are written), as positions
// and texture coordinates.
std::vector<float> Triangles(MeshGC_K& mesh) {
  std::vector<float> out;
  const auto& pos = mesh.GetColVertices();
  for (long l = 0; l < mesh.GetDisplayLists().GetSize(); ++l) {
    DisplayList_K& list = mesh.GetDisplayLists()[l];
    const uint8_t* p = list.GetData();
    const long size = list.GetCurSize();
    for (long i = 0; p && i + 3 <= size;) {
      const uint8_t cmd = p[i];
      if ((cmd & 0xF8) != 0x90) break;
      const long n = (p[i + 1] << 8) | p[i + 2];
      i += 3;
      for (long v = 0; v < n && i + 8 <= size; ++v, i += 8) {
        const long k = (p[i] << 8) | p[i + 1];
        if (k >= pos.GetSize()) continue;
        out.insert(out.end(), {pos[k].x / 1024.0f, pos[k].y / 1024.0f, pos[k].z / 1024.0f,
                               static_cast<float>((p[i + 4] << 8) | p[i + 5]) / 1024.0f,
                               static_cast<float>((p[i + 6] << 8) | p[i + 7]) / 1024.0f});
      }
    }
  }
  return out;
}

// The node's world-to-clip matrix through viewport 0's camera, built as the
// renderer builds its projection, column-major.
void Mvp(GCRenderer_K& r, Node_K& node, float out[16]) {
  Viewport_K& vp = r.viewports[0];
  const Mat4x4 worldToCam = vp.GetMatrixInv();
  const auto eye = [&](const Vec3f& p) { return worldToCam.TransformPoint(node.GetWorldMatrix().TransformPoint(p)); };
  const Vec3f o = eye(Vec3f(0, 0, 0));
  const Vec3f cols[3] = {eye(Vec3f(1, 0, 0)) - o, eye(Vec3f(0, 1, 0)) - o, eye(Vec3f(0, 0, 1)) - o};
  const float a[4][4] = {{cols[0].x, cols[1].x, cols[2].x, o.x},
                         {cols[0].y, cols[1].y, cols[2].y, o.y},
                         {cols[0].z, cols[1].z, cols[2].z, o.z},
                         {0, 0, 0, 1}};
  const Camera_K* cam = vp.GetCameraObject();
  const float dn = Renderer_K::GetDefaultNear();
  const float n = (cam && cam->GetNearClip() > dn ? cam->GetNearClip() : dn) - 0.001f;
  const float f = cam ? cam->GetFarClip() : 100.0f, k = f / (f - n);
  float P[4][4] = {};
  P[0][0] = vp.HRatio > 0 ? 1.0f / vp.HRatio : 1.0f;
  P[1][1] = vp.VRatio > 0 ? 1.0f / vp.VRatio : 1.0f;
  P[2][2] = 1.0f - k;
  P[2][3] = -k * n;
  P[3][2] = -1.0f;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int m = 0; m < 4; ++m) s += P[i][m] * a[m][j];
      out[j * 4 + i] = s;
    }
}

GLuint Shader(GLenum kind, const char* text) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  return s;
}

// The GL state the reference touches, put back for the engine's device,
// which keeps its own copy of what it last set.
struct SavedGl {
  GLint fbo = 0, program = 0, vao = 0, buffer = 0, viewport[4] = {}, depthFunc = 0;
  GLboolean scissor = 0, depth = 0, blend = 0, cull = 0, depthMask = 0, colorMask[4] = {};
  GLfloat clear[4] = {};
  void Save() {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    scissor = glIsEnabled(GL_SCISSOR_TEST), depth = glIsEnabled(GL_DEPTH_TEST);
    blend = glIsEnabled(GL_BLEND), cull = glIsEnabled(GL_CULL_FACE);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  }
  void Restore() const {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(fbo));
    glUseProgram(static_cast<GLuint>(program));
    glBindVertexArray(static_cast<GLuint>(vao));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(buffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glDepthFunc(static_cast<GLenum>(depthFunc));
    (scissor ? glEnable : glDisable)(GL_SCISSOR_TEST);
    (depth ? glEnable : glDisable)(GL_DEPTH_TEST);
    (blend ? glEnable : glDisable)(GL_BLEND);
    (cull ? glEnable : glDisable)(GL_CULL_FACE);
    glDepthMask(depthMask);
    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
  }
};

void BM_DemoFrameVsMinimalGl(benchmark::State& state) {
  demo_program::Quiet quiet;
  demo_program::Start(KALVU_DEMO_DISC, true);
  if (demo_program::FramesUntilGameShown(300) < 0) {
    state.SkipWithError("the demo game was never shown");
    demo_program::Stop();
    return;
  }
  for (int f = 0; f < 30; ++f) demo_program::Frame();
  auto* renderer = dynamic_cast<GCRenderer_K*>(gData.MainRdr);
  World_K* world = gData.GameMgr->GetGame(0)->GetWorldPtr();
  host::gfx::Device* device = renderer ? renderer->GetDevice() : nullptr;
  if (!renderer || !world || !device) {
    state.SkipWithError("the demo does not draw on the GL device");
    demo_program::Stop();
    return;
  }

  // The reference: the level's meshes as static buffers, one program, its
  // own frame buffer of the frame's size.
  SavedGl saved;
  saved.Save();
  const GLuint program = glCreateProgram();
  glAttachShader(program, Shader(GL_VERTEX_SHADER, kVs));
  glAttachShader(program, Shader(GL_FRAGMENT_SHADER, kFs));
  glLinkProgram(program);
  const GLint mvpAt = glGetUniformLocation(program, "uMvp");
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  GLuint fbo = 0, rb[2] = {};
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(2, rb);
  glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
  glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
  std::vector<GlMesh> meshes;
  std::vector<std::string> names(std::begin(DemoMeshes::kGroundNodes), std::end(DemoMeshes::kGroundNodes));
  names.insert(names.end(), {DemoMeshes::kWallNode, "Box1", "Box2", "Box3"});
  long triangles = 0;
  for (const std::string& name : names) {
    Node_K* node = world->GetNodeByName(Name_K(name.c_str())).GetPtr();
    Object_K* object = node ? node->GetObject() : nullptr;
    if (auto* lod = dynamic_cast<LodGC_K*>(object)) object = lod->GetLevels().GetSize() ? lod->GetLevels()[0].GetPtr() : nullptr;
    auto* mesh = dynamic_cast<MeshGC_K*>(object);
    if (!mesh) continue;
    const std::vector<float> v = Triangles(*mesh);
    GlMesh m;
    m.count = static_cast<GLsizei>(v.size() / 5);
    triangles += m.count / 3;
    Mvp(*renderer, *node, m.mvp);
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    meshes.push_back(m);
  }
  saved.Restore();
  const auto reference = [&] {
    SavedGl s;
    s.Save();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, kWidth, kHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program);
    for (const GlMesh& m : meshes) {
      glUniformMatrix4fv(mvpAt, 1, GL_FALSE, m.mvp);
      glBindVertexArray(m.vao);
      glDrawArrays(GL_TRIANGLES, 0, m.count);
    }
    glFinish();
    s.Restore();
  };
  // What the reference covers: a reference that drew nothing would be a
  // reference of nothing.
  reference();
  std::vector<uint8_t> pixels(static_cast<std::size_t>(kWidth * kHeight * 4));
  {
    SavedGl s;
    s.Save();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    s.Restore();
  }
  long covered = 0;
  for (std::size_t i = 0; i < pixels.size(); i += 4) covered += (pixels[i] | pixels[i + 1] | pixels[i + 2]) ? 1 : 0;

  uint64_t draws0 = 0, calls0 = 0, draws1 = 0, calls1 = 0;
  long frames = 0;
  bool ended = false;
  double cpu = 0;
  device->GetCounts(draws0, calls0);
  Compare(state, {.run = reference},
          {.run =
               [&] {
                 const double c0 = CompareSeconds(CompareClock::ThreadCpu);
                 if (!demo_program::Frame()) ended = true;
                 cpu += CompareSeconds(CompareClock::ThreadCpu) - c0;
                 device->DrawDone();
                 ++frames;
               }},
          CompareClock::Wall);
  device->GetCounts(draws1, calls1);
  for (const GlMesh& m : meshes) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteVertexArrays(1, &m.vao);
  }
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(2, rb);
  glDeleteProgram(program);
  saved.Restore();
  demo_program::Stop();
  if (ended) state.SkipWithError("the frame loop ended");
  if (!linked) state.SkipWithError("the reference's program does not link");
  if (covered < kWidth * kHeight / 20) state.SkipWithError("the reference's meshes cover almost nothing");
  state.counters["draws_per_frame"] = frames ? static_cast<double>(draws1 - draws0) / static_cast<double>(frames) : 0;
  state.counters["state_calls_per_frame"] =
      frames ? static_cast<double>(calls1 - calls0) / static_cast<double>(frames) : 0;
  // The frame loop's own processor time; the rest of engine_ms is GL's.
  state.counters["engine_cpu_ms"] = frames ? 1000.0 * cpu / static_cast<double>(frames) : 0;
  state.counters["reference_draws"] = static_cast<double>(meshes.size());
  state.counters["reference_triangles"] = static_cast<double>(triangles);
  state.counters["reference_covered"] = static_cast<double>(covered) / (kWidth * kHeight);
}
BENCHMARK(BM_DemoFrameVsMinimalGl)->Iterations(31)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
