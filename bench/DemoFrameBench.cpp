// The demo level's whole frame, headless on Mesa at 640 x 480 (the frame loop
// and the GL time to its finished frame, on the wall clock), against the
// picture a plain GL program would make of the same frame: one frame of the
// demo as the device sent it to its back end (every draw with its vertices,
// textures, blend, depth and cull states and viewport, the clears, the frame
// copies and the copy to the displayed frame), replayed from one static
// buffer by one minimal program (texture times colour), in a context of its
// own that shares the engine's textures, then a finish. Both sides draw the
// same primitives: counted with GL_PRIMITIVES_GENERATED on each, they must
// be equal. Counters: the engine's draws and state calls per frame, its frame
// loop's processor time and the part of it that is the engine's own (outside
// the back end's GL calls), the primitives of the frame, and how much of the
// reference's picture is drawn (a check that it draws).
#include <benchmark/benchmark.h>

// Has to stand before glcorearb.h is included: that header declares the GL functions as ordinary
// prototypes just when this is defined, and the calls below link against them.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/Compare.h"
#include "bench/DemoProgram.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "host/gfx/Backend.h"
#include "host/gfx/Gfx.h"

namespace {

namespace gx = host::gfx;

// Size of the replay's render buffers. kHeight also serves the y flips: captured rectangles count
// y from the top, GL from the bottom.
constexpr int kWidth = 640, kHeight = 480;

// uZ is applied while z is still multiplied by w, so the result survives the perspective divide.
// With scale 1 and offset 0, c.z = -w gives 2 * 0 - w = -w, GL's near end, and c.z = 0 gives 2w -
// w = w, its far end.
const char* kVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aClr;
uniform mat4 uMvp;
uniform vec2 uZ;  // depth scale and offset
out vec2 vUv;
out vec4 vClr;
void main() {
  vec4 c = uMvp * vec4(aPos, 1.0);
  // The console's depth leaves the projection in [-1, 0].
  c.z = 2.0 * ((c.z + c.w) * uZ.x + uZ.y * c.w) - c.w;
  gl_Position = c;
  vUv = aUv;
  vClr = aClr;
}
)";
// With uTextured at 0 the vertex colour goes out alone, so what is bound to the sampler has no
// effect on an untextured draw.
const char* kFs = R"(#version 330 core
in vec2 vUv;
in vec4 vClr;
uniform sampler2D uTex;
uniform int uTextured;
out vec4 oColor;
void main() { oColor = uTextured != 0 ? texture(uTex, vUv) * vClr : vClr; }
)";

// The compile status is not read here: a shader that failed to compile makes the link fail, and
// Open() reports that.
GLuint Shader(GLenum kind, const char* text) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  return s;
}

// Indexed by the low three bits of PixelState::zFunc, so the order of the entries matters.
const GLenum kCompare[8] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};

// The "other" colour depends on the side the factor stands on: for the source factor it is the
// destination's colour, for the destination factor the source's. kBlOtherClr therefore gives
// GL_DST_COLOR with source true and GL_SRC_COLOR with it false. A value without a case of its own
// becomes one minus destination alpha.
GLenum Factor(uint8_t f, bool source) {
  switch (f) {
    case gx::kBlZero: return GL_ZERO;
    case gx::kBlOne: return GL_ONE;
    case gx::kBlOtherClr: return source ? GL_DST_COLOR : GL_SRC_COLOR;
    case gx::kBlInvOtherClr: return source ? GL_ONE_MINUS_DST_COLOR : GL_ONE_MINUS_SRC_COLOR;
    case gx::kBlSrcAlpha: return GL_SRC_ALPHA;
    case gx::kBlInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case gx::kBlDstAlpha: return GL_DST_ALPHA;
    default: return GL_ONE_MINUS_DST_ALPHA;
  }
}

GLenum ModeOf(gx::Prim p) {
  switch (p) {
    case gx::Prim::TriangleStrip: return GL_TRIANGLE_STRIP;
    case gx::Prim::TriangleFan: return GL_TRIANGLE_FAN;
    case gx::Prim::Lines: return GL_LINES;
    case gx::Prim::LineStrip: return GL_LINE_STRIP;
    case gx::Prim::Points: return GL_POINTS;
    default: return GL_TRIANGLES;
  }
}

// One frame as the device handed it to its back end.
struct CapturedFrame : gx::FrameObserver {
  // One draw, held by value: first and count are its range in the frame's shared vertex list, and
  // state is a copy, so a replay does not go back to the engine's pixel state.
  struct Draw {
    gx::Prim prim;
    GLint first;
    GLsizei count;
    gx::PixelState state;
    gx::TexId texture;
    float mvp[16];  // row-major
  };
  // One step of the frame in the order it happened. The kind decides which fields mean something:
  // draw for kDraw; color, depth and perhaps rect for kClear; rect, half and id for kCopy; none
  // for kShow.
  struct Op {
    enum Kind { kDraw, kClear, kCopy, kShow } kind;
    std::size_t draw = 0;
    // x, y, width, height, with y counted from the top of the picture.
    long rect[4] = {0, 0, 0, 0};
    bool hasRect = false, half = false;
    gx::Rgba8 color{};
    uint32_t depth = 0;
    gx::TexId id = 0;
  };
  // Position, texture coordinate, then the colour's four bytes as a float's.
  struct V {
    // Load() describes this layout to GL through offsetof and sizeof, so a changed type or
    // component count here needs the same change in its attribute pointers.
    float pos[3], uv[2];
    uint8_t clr[4];
  };
  std::vector<Op> ops;
  std::vector<Draw> draws;
  std::vector<V> vertices;

  void Drawn(const gx::DrawCall& c) override {
    Draw d{};
    d.prim = c.prim;
    // Read before this draw's vertices are appended. After draws of 4 and 6 vertices the third one
    // gets first = 10.
    d.first = static_cast<GLint>(vertices.size());
    d.count = static_cast<GLsizei>(c.count);
    d.state = *c.state;
    // The texture the first stage samples.
    const uint8_t map = c.combiner && c.combiner->numStages ? c.combiner->stages[0].map : 0;
    // With a combiner, a map number of 8 or more stands for no texture, and the test also keeps
    // the index inside the eight entries. Id 0 means untextured throughout the replay.
    d.texture = c.combiner ? (map < 8 ? c.textures[map] : 0) : c.texture;
    if (!c.hasTex) d.texture = 0;
    const float* P = c.projection;
    const float* M = c.posMtx;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        // Projection times position matrix, row by row. The position matrix has three rows of
        // four; its missing fourth row counts as 0, 0, 0, 1, so that row adds P[i * 4 + 3] to the
        // last column and nothing to the others.
        float s = 0;
        for (int k = 0; k < 3; ++k) s += P[i * 4 + k] * M[k * 4 + j];
        if (j == 3) s += P[i * 4 + 3];
        d.mvp[i * 4 + j] = s;
      }
    // Used for each vertex of a draw that brings no vertex colours, so the shader needs no
    // separate case for a material colour.
    const gx::Rgba8 mat = c.combiner ? c.combiner->mat[0] : c.state->matColor;
    for (std::size_t i = 0; i < c.count; ++i) {
      const gx::Vertex& v = c.vertices[i];
      V o{};
      std::memcpy(o.pos, v.pos, sizeof o.pos);
      std::memcpy(o.uv, v.tex[0], sizeof o.uv);
      if (c.hasColor)
        std::memcpy(o.clr, v.clr[0], 4);
      else
        o.clr[0] = mat.r, o.clr[1] = mat.g, o.clr[2] = mat.b, o.clr[3] = mat.a;
      vertices.push_back(o);
    }
    Op op{Op::kDraw};
    // The index the draw is about to get, so it must be read before the push_back.
    op.draw = draws.size();
    draws.push_back(d);
    ops.push_back(op);
  }
  void Cleared(gx::Rgba8 color, uint32_t depth, const long* rect) override {
    Op op{Op::kClear};
    op.color = color, op.depth = depth;
    // A null rect means the whole buffer; hasRect stays false and Clear() then turns the scissor
    // off.
    if (rect) std::memcpy(op.rect, rect, sizeof op.rect), op.hasRect = true;
    ops.push_back(op);
  }
  void Copied(long x, long y, long w, long h, bool half, gx::TexId id) override {
    Op op{Op::kCopy};
    op.rect[0] = x, op.rect[1] = y, op.rect[2] = w, op.rect[3] = h;
    op.half = half, op.id = id;
    ops.push_back(op);
  }
  void Shown() override { ops.push_back(Op{Op::kShow}); }
};

// The replay: a context of its own sharing the engine's textures, its frame
// buffers, the frame's vertices in one static buffer, one program.
class PlainReplay {
 public:
  // Needs the engine's context current on this thread, as it is found by asking EGL. On success
  // the replay's own context is left current. A failed link also leaves it current, so the caller
  // must call Close() on failure too, which brings the engine's back.
  bool Open(std::string* why) {
    display_ = eglGetCurrentDisplay();
    engine_ = eglGetCurrentContext();
    if (display_ == EGL_NO_DISPLAY || engine_ == EGL_NO_CONTEXT) return *why = "no current EGL context", false;
    EGLint configId = 0;
    eglQueryContext(display_, engine_, EGL_CONFIG_ID, &configId);
    EGLConfig config = nullptr;
    EGLint n = 0;
    const EGLint byId[] = {EGL_CONFIG_ID, configId, EGL_NONE};
    // Looks up the engine's own config by its id, so that the two contexts are compatible for
    // sharing. When there is no such id or no match, the context is asked for without a config.
    if (configId <= 0 || !eglChooseConfig(display_, byId, &config, 1, &n) || n < 1) config = nullptr;
    const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                              EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // Sharing covers textures, buffers and programs, but not vertex arrays, frame buffers or
    // queries. Those belong to the context they were made in, hence the Enter() before anything is
    // generated.
    own_ = eglCreateContext(display_, config, engine_, attribs);
    if (own_ == EGL_NO_CONTEXT) return *why = "no second EGL context sharing the engine's", false;
    Enter();
    program_ = glCreateProgram();
    glAttachShader(program_, Shader(GL_VERTEX_SHADER, kVs));
    glAttachShader(program_, Shader(GL_FRAGMENT_SHADER, kFs));
    glLinkProgram(program_);
    GLint linked = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) return *why = "the reference's program does not link", false;
    mvpAt_ = glGetUniformLocation(program_, "uMvp");
    zAt_ = glGetUniformLocation(program_, "uZ");
    texturedAt_ = glGetUniformLocation(program_, "uTextured");
    // glUniform calls act on the program in use, so it is bound before the sampler is pointed at
    // texture unit 0.
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "uTex"), 0);
    glGenRenderbuffers(3, rb_);
    glBindRenderbuffer(GL_RENDERBUFFER, rb_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, rb_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, rb_[2]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glGenFramebuffers(3, fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb_[1]);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_[1]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_[2]);
    // Clockwise triangles are the front faces, which the cull modes in Draw() rely on. It is
    // context state and is not changed again.
    glFrontFace(GL_CW);
    glGenQueries(1, &query_);
    return true;
  }

  // Takes the captured frame: its vertices into one static buffer, a copy
  // texture of each size the frame copies to.
  void Load(const CapturedFrame& f) {
    // Kept as a pointer, not copied: the captured frame must outlive each Run().
    frame_ = &f;
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    using V = CapturedFrame::V;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.vertices.size() * sizeof(V)), f.vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, uv)));
    glEnableVertexAttribArray(2);
    // GL_TRUE scales the bytes to 0..1, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(offsetof(V, clr)));
    for (const CapturedFrame::Op& op : f.ops) {
      // One texture for each id, sized by the first copy made to it; later copies to the same id
      // draw into that texture again.
      if (op.kind != CapturedFrame::Op::kCopy || copies_.count(op.id)) continue;
      // A half copy of 640 x 480 gets a texture of 320 x 240.
      const long w = op.half ? op.rect[2] / 2 : op.rect[2], h = op.half ? op.rect[3] / 2 : op.rect[3];
      GLuint t = 0;
      glGenTextures(1, &t);
      glBindTexture(GL_TEXTURE_2D, t);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, nullptr);
      // The default minifying filter expects mipmaps; with level 0 alone the texture would be
      // incomplete, so a filter without them is set.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
      copies_[op.id] = t;
    }
  }

  // The frame, to its finish; primitives, when given, counts what it drew.
  void Run(GLuint* primitives) {
    // The timed runs pass null and so do without the query.
    if (primitives) glBeginQuery(GL_PRIMITIVES_GENERATED, query_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_[0]);
    glUseProgram(program_);
    glBindVertexArray(vao_);
    glActiveTexture(GL_TEXTURE0);
    // The scissor test stays on between steps. Clear(), Copy() and the show step may turn it off,
    // but each turns it on again before it returns to this loop.
    glEnable(GL_SCISSOR_TEST);
    for (const CapturedFrame::Op& op : frame_->ops) {
      switch (op.kind) {
        case CapturedFrame::Op::kDraw: Draw(frame_->draws[op.draw]); break;
        case CapturedFrame::Op::kClear: Clear(op); break;
        case CapturedFrame::Op::kCopy: Copy(op); break;
        case CapturedFrame::Op::kShow:
          glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_[0]);
          glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_[1]);
          // A blit is clipped by the scissor of the draw frame buffer, so the last draw's
          // rectangle would otherwise cut the displayed picture.
          glDisable(GL_SCISSOR_TEST);
          glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
          glBindFramebuffer(GL_FRAMEBUFFER, fbo_[0]);
          glEnable(GL_SCISSOR_TEST);
          break;
      }
    }
    if (primitives) glEndQuery(GL_PRIMITIVES_GENERATED);
    // Waits for the GPU, so that a run's wall time holds the drawing itself and not just the
    // submission of its commands.
    glFinish();
    if (primitives) glGetQueryObjectuiv(query_, GL_QUERY_RESULT, primitives);
  }

  // The share of the displayed frame that is not black.
  double Covered() {
    // Needs the replay's context current and a Run() that reached a show step, as it reads the
    // displayed buffer. Alpha is ignored: a pixel counts when its red, green or blue is not zero,
    // so 153,600 such pixels of the 307,200 give 0.5.
    std::vector<uint8_t> p(static_cast<std::size_t>(kWidth) * kHeight * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_[1]);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    long n = 0;
    for (std::size_t i = 0; i < p.size(); i += 4) n += (p[i] | p[i + 1] | p[i + 2]) ? 1 : 0;
    return static_cast<double>(n) / (kWidth * kHeight);
  }

  // No surface is bound on either switch, as both sides draw into frame buffer objects. GL calls
  // go to whichever context is current, so each Enter() needs its Leave() before the engine draws
  // again.
  void Enter() { eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, own_); }
  void Leave() { eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, engine_); }

  void Close() {
    // Makes Close() harmless after an Open() that got no context, and on a second call. Objects
    // not yet made have the name 0, which the glDelete calls ignore.
    if (own_ == EGL_NO_CONTEXT) return;
    Enter();
    for (auto& c : copies_) glDeleteTextures(1, &c.second);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteFramebuffers(3, fbo_);
    glDeleteRenderbuffers(3, rb_);
    glDeleteProgram(program_);
    glDeleteQueries(1, &query_);
    // The engine's context is made current before the replay's own is destroyed, and stays so for
    // the caller.
    Leave();
    eglDestroyContext(display_, own_);
    own_ = EGL_NO_CONTEXT;
  }

 private:
  void Draw(const CapturedFrame::Draw& d) {
    const gx::PixelState& s = d.state;
    const float* v = s.viewport;
    // viewport holds x, y, width, height, near and far. The flip turns a viewport at y = 0 of
    // height 240 into GL's y = 480 - 0 - 240 = 240, the upper half.
    glViewport(static_cast<GLint>(std::lround(v[0])), static_cast<GLint>(std::lround(kHeight - v[1] - v[3])),
               static_cast<GLsizei>(std::lround(v[2])), static_cast<GLsizei>(std::lround(v[3])));
    glDepthRange(v[4], v[5]);
    // Flipped like the viewport. GL rejects a negative width or height and would keep the former
    // rectangle, so these are held at 0, which draws nothing.
    glScissor(static_cast<GLint>(s.scissor[0]), static_cast<GLint>(kHeight - s.scissor[1] - s.scissor[3]),
              static_cast<GLsizei>(s.scissor[2] > 0 ? s.scissor[2] : 0),
              static_cast<GLsizei>(s.scissor[3] > 0 ? s.scissor[3] : 0));
    (s.zEnable ? glEnable : glDisable)(GL_DEPTH_TEST);
    glDepthFunc(kCompare[s.zFunc & 7]);
    glDepthMask(s.zUpdate ? GL_TRUE : GL_FALSE);
    if (s.cull == gx::kCullNone) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(s.cull == gx::kCullFront ? GL_FRONT : s.cull == gx::kCullBack ? GL_BACK : GL_FRONT_AND_BACK);
    }
    glColorMask(s.colorUpdate, s.colorUpdate, s.colorUpdate, s.alphaUpdate);
    if (s.blendMode == gx::kBlend) {
      glEnable(GL_BLEND);
      glBlendEquation(GL_FUNC_ADD);
      glBlendFunc(Factor(s.blendSrc, true), Factor(s.blendDst, false));
    } else if (s.blendMode == gx::kBlendSubtract) {
      glEnable(GL_BLEND);
      glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
      glBlendFunc(GL_ONE, GL_ONE);
    } else {
      glDisable(GL_BLEND);
    }
    // GL_TRUE transposes on upload, since the captured matrix is row-major and GLSL's are
    // column-major.
    glUniformMatrix4fv(mvpAt_, 1, GL_TRUE, d.mvp);
    glUniform2f(zAt_, s.zScale, s.zOffset);
    GLuint tex = d.texture;
    // A draw that samples a frame copy takes the replay's own texture for that id, which Copy()
    // fills. Other ids name the engine's textures, reachable because the contexts share them.
    auto copy = copies_.find(d.texture);
    if (copy != copies_.end()) tex = copy->second;
    glUniform1i(texturedAt_, tex ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, tex);
    const GLenum mode = ModeOf(d.prim);
    // A depth written before texturing under an alpha test goes in a pass
    // of its own, as the engine's back end draws it.
    const bool alwaysPasses =
        s.alphaComp[0] == gx::kAlways && s.alphaComp[1] == gx::kAlways && s.alphaOp != gx::kAopXor;
    if (s.zBeforeTex && s.zEnable && s.zUpdate && !alwaysPasses) {
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glDrawArrays(mode, d.first, d.count);
      glColorMask(s.colorUpdate, s.colorUpdate, s.colorUpdate, s.alphaUpdate);
      // The first pass has laid down the depth, so the second adds colour where its depth equals
      // the stored one; the same vertices through the same program give the same values. The
      // primitives count twice here. Nothing is restored, as the next Draw() or Clear() sets its
      // own masks and depth function.
      glDepthMask(GL_FALSE);
      glDepthFunc(GL_EQUAL);
    }
    glDrawArrays(mode, d.first, d.count);
  }

  void Clear(const CapturedFrame::Op& op) {
    if (op.hasRect)
      glScissor(static_cast<GLint>(op.rect[0]), static_cast<GLint>(kHeight - op.rect[1] - op.rect[3]),
                static_cast<GLsizei>(op.rect[2]), static_cast<GLsizei>(op.rect[3]));
    else
      glDisable(GL_SCISSOR_TEST);
    // glClear obeys the write masks, and the draw before may have left them off.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(op.color.r / 255.0f, op.color.g / 255.0f, op.color.b / 255.0f, op.color.a / 255.0f);
    // The depth is a 24-bit integer: 16777215, its largest value, becomes 1.0.
    glClearDepth(static_cast<double>(op.depth) / 16777215.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
  }

  void Copy(const CapturedFrame::Op& op) {
    // Load() has made a texture for each id copied to, so this lookup finds one.
    const GLuint t = copies_[op.id];
    const long x = op.rect[0], y = op.rect[1], sw = op.rect[2], sh = op.rect[3];
    const long w = op.half ? sw / 2 : sw, h = op.half ? sh / 2 : sh;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_[2]);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_[0]);
    glDisable(GL_SCISSOR_TEST);
    // A half copy reads exactly twice what it writes, so an odd last column or row is dropped: a
    // width of 5 gives w = 2 and bw = 4. Linear filtering then averages blocks of two by two
    // pixels.
    const long bw = op.half ? 2 * w : sw, bh = op.half ? 2 * h : sh;
    const auto sy = static_cast<GLint>(kHeight - y - bh);
    // The destination's y runs from h down to 0, which turns the picture over: its top row lands
    // in the texture's row 0, where the captured texture coordinates look for it.
    glBlitFramebuffer(static_cast<GLint>(x), sy, static_cast<GLint>(x + bw), sy + static_cast<GLint>(bh), 0,
                      static_cast<GLint>(h), static_cast<GLint>(w), 0, GL_COLOR_BUFFER_BIT,
                      op.half ? GL_LINEAR : GL_NEAREST);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_[0]);
    glEnable(GL_SCISSOR_TEST);
  }

  EGLDisplay display_ = EGL_NO_DISPLAY;
  // engine_ is borrowed and is not destroyed here. own_ belongs to this class, and EGL_NO_CONTEXT
  // in it means not open.
  EGLContext engine_ = EGL_NO_CONTEXT, own_ = EGL_NO_CONTEXT;
  GLuint program_ = 0, vao_ = 0, vbo_ = 0, query_ = 0;
  // Frame buffer 0 is the scene, with colour rb_[0] and depth rb_[1]; 1 is the displayed frame,
  // with colour rb_[2]; 2 has no buffer of its own and takes a copy's texture while Copy() runs.
  GLuint fbo_[3] = {}, rb_[3] = {};
  GLint mvpAt_ = -1, zAt_ = -1, texturedAt_ = -1;
  std::map<gx::TexId, GLuint> copies_;
  const CapturedFrame* frame_ = nullptr;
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
  gx::Device* device = renderer ? renderer->GetDevice() : nullptr;
  if (!device) {
    state.SkipWithError("the demo does not draw on the GL device");
    demo_program::Stop();
    return;
  }

  // One frame captured, with the primitives the engine drew in it.
  CapturedFrame frame;
  GLuint query = 0, enginePrims = 0;
  glGenQueries(1, &query);
  // The observer and the query span the same frame, so the captured draws and the engine's
  // primitive count describe one picture and can be compared.
  device->SetObserver(&frame);
  glBeginQuery(GL_PRIMITIVES_GENERATED, query);
  bool ended = !demo_program::Frame();
  device->DrawDone();
  glEndQuery(GL_PRIMITIVES_GENERATED);
  glGetQueryObjectuiv(query, GL_QUERY_RESULT, &enginePrims);
  glDeleteQueries(1, &query);
  // Taken off before the timing: otherwise each later frame would be appended to the capture, and
  // the engine's side would pay for it.
  device->SetObserver(nullptr);

  PlainReplay replay;
  std::string why;
  if (!replay.Open(&why)) {
    replay.Close();
    demo_program::Stop();
    state.SkipWithError(why.c_str());
    return;
  }
  replay.Load(frame);
  GLuint referencePrims = 0;
  replay.Run(&referencePrims);
  const double covered = replay.Covered();
  // The engine's context has to be current again before the device is used below.
  replay.Leave();

  uint64_t draws0 = 0, calls0 = 0, draws1 = 0, calls1 = 0;
  long frames = 0;
  double cpu = 0, backend = 0;
  // Read right before and after the comparison. The replay calls GL directly and not through the
  // device, so its work is not in the difference.
  device->GetCounts(draws0, calls0);
  // Each side's prepare makes its own context current; without it a run would send its GL calls to
  // the other side's context.
  Compare(state, {.run = [&] { replay.Run(nullptr); }, .prepare = [&] { replay.Enter(); }},
          {.run =
               [&] {
                 device->SetBackendTiming(true);
                 const double c0 = CompareSeconds(CompareClock::ThreadCpu);
                 // Just noted here; the error is reported once both sides are closed.
                 if (!demo_program::Frame()) ended = true;
                 cpu += CompareSeconds(CompareClock::ThreadCpu) - c0;
                 backend += device->BackendSeconds();
                 device->SetBackendTiming(false);
                 // The counterpart of the replay's glFinish. It lies outside the processor time
                 // taken above but inside the run, so the wall time includes it.
                 device->DrawDone();
                 ++frames;
               },
           .prepare = [&] { replay.Leave(); }},
          CompareClock::Wall);
  replay.Leave();
  device->GetCounts(draws1, calls1);
  // Must come before the program stops, as it switches to the engine's context and needs the
  // display.
  replay.Close();
  demo_program::Stop();
  if (ended) state.SkipWithError("the frame loop ended");
  if (covered < 0.05) state.SkipWithError("the reference's picture is almost all black");
  if (enginePrims != referencePrims) {
    why = "the engine drew " + std::to_string(enginePrims) + " primitives, the reference " +
          std::to_string(referencePrims);
    state.SkipWithError(why.c_str());
  }
  // Keeps the divisions below defined when no engine frame was run.
  const double n = frames ? static_cast<double>(frames) : 1;
  state.counters["draws_per_frame"] = static_cast<double>(draws1 - draws0) / n;
  state.counters["state_calls_per_frame"] = static_cast<double>(calls1 - calls0) / n;
  // The frame loop's processor time on the main thread, and what of it is
  // the engine's own: the rest went to the back end's GL calls.
  state.counters["engine_cpu_ms"] = 1000.0 * cpu / n;
  // Over 31 frames, 0.62 s of processor time with 0.31 s of it in the back end gives 20 ms for
  // engine_cpu_ms and 10 ms here.
  state.counters["engine_own_ms"] = 1000.0 * (cpu - backend) / n;
  state.counters["primitives"] = static_cast<double>(enginePrims);
  state.counters["reference_primitives"] = static_cast<double>(referencePrims);
  state.counters["reference_draws"] = static_cast<double>(frame.draws.size());
  state.counters["reference_covered"] = covered;
}
// UseRealTime has the library report wall time, in line with the CompareClock::Wall given to
// Compare().
BENCHMARK(BM_DemoFrameVsMinimalGl)->Iterations(31)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
