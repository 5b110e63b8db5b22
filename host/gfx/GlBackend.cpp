// The OpenGL 3.3 core back end: a context from EGL without a surface (Mesa's
// surfaceless platform, or the first EGL device) for headless runs, or from an
// SDL2 window. Every frame is drawn into a frame buffer object of its own
// (RGBA8, depth 24, stencil 8) and copied into a second one, the displayed
// frame, which the screen shots read and the window shows scaled into it with
// the screen's aspect kept, paced to the console's 60 Hz. Each combiner set
// up on the device (channels and lights, generators, stages, fog) becomes a
// fragment program generated from its stages, built at its first use and kept
// by what it is made of; the lighting is evaluated per fragment.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>
#include <SDL2/SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "host/gfx/Backend.h"
#include "host/gfx/WindowLayout.h"
#include "host/os/Options.h"
#include "host/os/Os.h"
#include "host/syscfg/SysCfg.h"

#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#endif

namespace host::gfx {

namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aClr0;
layout(location = 2) in vec2 aTex0;
layout(location = 3) in vec3 aNrm;
layout(location = 4) in vec4 aClr1;
layout(location = 5) in vec2 aTex1;
uniform mat4 uProj;
uniform mat4 uPos;
uniform mat3 uNrm;
uniform vec3 uZ;  // depth scale, depth offset, 1 when clip depth is [0, 1]
out vec3 vEye;
out vec3 vNrm;
out vec4 vClr0;
out vec4 vClr1;
out vec2 vTex0;
out vec2 vTex1;
void main() {
  vec4 eye = uPos * vec4(aPos, 1.0);
  vec4 c = uProj * eye;
  // The console's projections leave depth in [-1, 0]: moved to [0, 1].
  float d = (c.z + c.w) * uZ.x + uZ.y * c.w;
  c.z = uZ.z > 0.5 ? d : 2.0 * d - c.w;
  gl_Position = c;
  vEye = eye.xyz;
  vNrm = uNrm * aNrm;
  vClr0 = aClr0;
  vClr1 = aClr1;
  vTex0 = aTex0;
  vTex1 = aTex1;
}
)";

// The part of every combiner's fragment shader that does not depend on it.
const char* kFragmentHead = R"(#version 330 core
in vec3 vEye;
in vec3 vNrm;
in vec4 vClr0;
in vec4 vClr1;
in vec2 vTex0;
in vec2 vTex1;
uniform sampler2D uTex[8];
uniform vec4 uTexMtx[24];
uniform vec4 uAmb[2];
uniform vec4 uMat[2];
uniform vec4 uReg[4];
uniform vec3 uLPos[8];
uniform vec3 uLDir[8];
uniform vec4 uLClr[8];
uniform vec3 uLA[8];
uniform vec3 uLK[8];
uniform vec4 uFog;  // start, end, near, far
uniform vec3 uFogClr;
uniform ivec3 uAlpha;  // compare 0, compare 1, operation
uniform ivec2 uRef;
uniform int uOneAlpha;  // destination alpha with blending that reads no source alpha
out vec4 oColor;
// A compare function's bits are the outcomes it passes: 1 less, 2 equal,
// 4 greater (so 0 never, 7 always).
bool Pass(int f, int a, int r) { return f >= 7 || (f & (a < r ? 1 : a == r ? 2 : 4)) != 0; }
// One light's share of a lit channel: diffuse function, then attenuation.
vec4 Light(int i, vec3 n, int diffFn, int attnFn) {
  vec3 l = uLPos[i] - vEye;
  float d = length(l);
  vec3 ln = d > 0.0 ? l / d : vec3(0.0, 0.0, 1.0);
  float diff = diffFn == 0 ? 1.0 : diffFn == 1 ? dot(n, ln) : max(dot(n, ln), 0.0);
  float attn = 1.0;
  if (attnFn == 1) {
    vec3 dir = length(uLDir[i]) > 0.0 ? normalize(uLDir[i]) : vec3(0.0);
    float c = dot(-ln, dir);
    float a = max(uLA[i].x + uLA[i].y * c + uLA[i].z * c * c, 0.0);
    float k = uLK[i].x + uLK[i].y * d + uLK[i].z * d * d;
    attn = k > 0.0 ? a / k : 0.0;
  }
  return diff * attn * uLClr[i];
}
vec2 Gen(vec2 st, int m) {
  if (m < 0) return st;
  vec4 v = vec4(st, 1.0, 1.0);
  float q = dot(uTexMtx[m + 2], v);
  vec2 r = vec2(dot(uTexMtx[m], v), dot(uTexMtx[m + 1], v));
  return abs(q) > 1e-6 ? r / q : r;
}
// Gen for a matrix whose third row makes q 1 for every coordinate.
vec2 GenAffine(vec2 st, int m) {
  vec4 v = vec4(st, 1.0, 1.0);
  return vec2(dot(uTexMtx[m], v), dot(uTexMtx[m + 1], v));
}
)";

const char* ColorArg(uint8_t a) {
  static const char* kNames[16] = {"prev.rgb", "vec3(prev.a)", "r0.rgb", "vec3(r0.a)", "r1.rgb", "vec3(r1.a)",
                                   "r2.rgb",   "vec3(r2.a)",   "tex.rgb", "vec3(tex.a)", "ras.rgb", "vec3(ras.a)",
                                   "vec3(1.0)", "vec3(0.5)",   "vec3(1.0)", "vec3(0.0)"};
  return kNames[a & 15];
}

const char* AlphaArg(uint8_t a) {
  static const char* kNames[8] = {"prev.a", "r0.a", "r1.a", "r2.a", "tex.a", "ras.a", "1.0", "0.0"};
  return kNames[a & 7];
}

const char* RegName(uint8_t r) {
  static const char* kNames[4] = {"prev", "r0", "r1", "r2"};
  return kNames[r & 3];
}

// What light i adds to channel idx (index 0 colour 0, 1 alpha 0, 2 colour 1,
// 3 alpha 1), as far as its values tell without the fragment: 0 nothing (its
// colour, or alpha, is 0, or its distance attenuation k is 0 at every
// distance, which makes the attenuation 0), 1 its light unattenuated (angle
// and distance attenuation both 1 at every angle and distance: a = k =
// (1, 0, 0)), 2 its light attenuated as the fragment's place says.
int LightTerm(const Combiner& k, int idx, int i) {
  const ChanCtrl& c = k.chans[idx];
  if (!c.lighting || !(c.lightMask & (1u << i))) return 0;
  const LightObj& l = k.lights[i];
  if (idx % 2 == 0 ? l.color.r == 0 && l.color.g == 0 && l.color.b == 0 : l.color.a == 0) return 0;
  if (c.attnFn != 1) return 1;
  if (l.k[0] == 0.0f && l.k[1] == 0.0f && l.k[2] == 0.0f) return 0;
  const bool unit = l.a[0] == 1.0f && l.a[1] == 0.0f && l.a[2] == 0.0f && l.k[0] == 1.0f && l.k[1] == 0.0f &&
                    l.k[2] == 0.0f;
  return unit ? 1 : 2;
}

// The channel idx as a GLSL expression of a vec4: lights that add nothing are
// left out, and those whose attenuation is 1 are not attenuated.
std::string Channel(const Combiner& k, int idx, bool vtxColor) {
  const ChanCtrl& c = k.chans[idx];
  const int ch = idx / 2;
  const std::string vtx = ch == 0 ? "vClr0" : "vClr1";
  const std::string reg = std::to_string(ch);
  const std::string mat = c.matSrc == kSrcVtx && vtxColor ? vtx : "uMat[" + reg + "]";
  if (!c.lighting) return mat;
  std::string sum = c.ambSrc == kSrcVtx && vtxColor ? vtx : "uAmb[" + reg + "]";
  for (int i = 0; i < kNbLights; ++i)
    if (const int term = LightTerm(k, idx, i))
      sum += " + Light(" + std::to_string(i) + ", n, " + std::to_string(c.diffFn) + ", " +
             std::to_string(term == 2 ? c.attnFn : 0) + ")";
  return mat + " * clamp(" + sum + ", 0.0, 1.0)";
}

// Whether generator i's matrix has (0, 0, 1, 0) or (0, 0, 0, 1) for its
// third row: its q is then 1 for every coordinate, and the division by it
// changes nothing.
bool AffineTexGen(const Combiner& k, const DrawCall& c, int i) {
  const uint32_t m = k.texGens[i].mtx;
  if (m == kIdentityMtx || !c.mtxMemory) return false;
  const float* q = c.mtxMemory + m * 4 + 8;
  return q[0] == 0.0f && q[1] == 0.0f && ((q[2] == 1.0f && q[3] == 0.0f) || (q[2] == 0.0f && q[3] == 1.0f));
}

// Whether the alpha test of a pixel state lets every fragment through.
bool AlphaAlwaysPasses(const PixelState& s) {
  return s.alphaComp[0] == kAlways && s.alphaComp[1] == kAlways && s.alphaOp != kAopXor;
}

// The fragment shader of a combiner for vertices with the given attributes;
// bound has bit i set when texture unit i holds a texture. Where the alpha
// test passes every fragment the shader has no discard, which lets the
// driver test depth before shading.
std::string FragmentSource(const Combiner& k, const DrawCall& c, unsigned bound, bool alphaPasses) {
  std::string s = kFragmentHead;
  s += "void main() {\n  vec3 n = length(vNrm) > 0.0 ? normalize(vNrm) : vec3(0.0, 0.0, 1.0);\n";
  // Channel 1's vertex colour is taken as absent: only colour 0 reaches here.
  for (int ch = 0; ch < 2; ++ch) {
    if (ch < k.numChans)
      s += "  vec4 ch" + std::to_string(ch) + " = vec4((" + Channel(k, 2 * ch, ch == 0 && c.hasColor) + ").rgb, (" +
           Channel(k, 2 * ch + 1, ch == 0 && c.hasColor) + ").a);\n";
    else
      s += "  vec4 ch" + std::to_string(ch) + " = vec4(0.0);\n";
  }
  s += "  vec4 prev = uReg[0], r0 = uReg[1], r1 = uReg[2], r2 = uReg[3];\n  vec4 tex, ras;\n  vec3 cv;\n  float av;\n";
  static const char* kScale[4] = {"1.0", "2.0", "4.0", "0.5"};
  static const char* kBias[3] = {"0.0", "0.5", "-0.5"};
  if (k.yuv) {
    // A video picture: BT.601 in video range, times colour 0 doubled.
    const auto plane = [&](int map) {
      return (bound & (1u << map)) && c.hasTex ? "texture(uTex[" + std::to_string(map) + "], vTex0).r" : std::string("0.5");
    };
    s += "  float yl = 1.1643836 * (" + plane(0) + " - 0.0627451);\n";
    s += "  float cb = " + plane(1) + " - 0.5, cr = " + plane(2) + " - 0.5;\n";
    s += "  vec3 rgb = clamp(vec3(yl + 1.5960268 * cr, yl - 0.3917623 * cb - 0.8129676 * cr, yl + 2.0172321 * cb), "
         "0.0, 1.0);\n";
    s += "  vec4 c = vec4(clamp(rgb * ch0.rgb * 2.0, 0.0, 1.0), ch0.a);\n";
  }
  for (int i = 0; i < (k.yuv ? 0 : k.numStages); ++i) {
    const TevStage& t = k.stages[i];
    std::string tex = "vec4(1.0)";
    if (t.map < 8 && (bound & (1u << t.map)) && t.coord < k.numTexGens) {
      const TexGen& g = k.texGens[t.coord];
      const bool second = g.src == kTgTex1;
      if (second ? c.hasTex1 : c.hasTex) {
        const int m = g.mtx == kIdentityMtx ? -1 : static_cast<int>(t.coord) * 3;
        const bool affine = m >= 0 && AffineTexGen(k, c, t.coord);
        tex = "texture(uTex[" + std::to_string(t.map) + "], " + (affine ? "GenAffine(" : "Gen(") +
              (second ? "vTex1" : "vTex0") + ", " +
              std::to_string(m) + "))";
      }
    }
    s += "  tex = " + tex + ";\n";
    s += std::string("  ras = ") +
         (t.chan == kColor0A0 || t.chan == kColor0 || t.chan == kAlpha0   ? "ch0"
          : t.chan == kColor1A1 || t.chan == kColor1 || t.chan == kAlpha1 ? "ch1"
                                                                           : "vec4(0.0)") +
         ";\n";
    const char* cop = t.colorOp == kTevSub ? " - " : " + ";
    const char* aop = t.alphaOp == kTevSub ? " - " : " + ";
    s += std::string("  cv = (") + ColorArg(t.colorIn[3]) + cop + "mix(" + ColorArg(t.colorIn[0]) + ", " +
         ColorArg(t.colorIn[1]) + ", " + ColorArg(t.colorIn[2]) + ") + " + kBias[t.colorBias % 3] + ") * " +
         kScale[t.colorScale & 3] + ";\n";
    s += std::string("  av = (") + AlphaArg(t.alphaIn[3]) + aop + "mix(" + AlphaArg(t.alphaIn[0]) + ", " +
         AlphaArg(t.alphaIn[1]) + ", " + AlphaArg(t.alphaIn[2]) + ") + " + kBias[t.alphaBias % 3] + ") * " +
         kScale[t.alphaScale & 3] + ";\n";
    s += std::string("  ") + RegName(t.colorReg) + ".rgb = " +
         (t.colorClamp ? "clamp(cv, 0.0, 1.0)" : "clamp(cv, -4.0, 4.0)") + ";\n";
    s += std::string("  ") + RegName(t.alphaReg) + ".a = " + (t.alphaClamp ? "clamp(av, 0.0, 1.0)" : "clamp(av, -4.0, 4.0)") +
         ";\n";
  }
  const TevStage& last = k.stages[k.numStages - 1];
  if (!k.yuv)
    s += std::string("  vec4 c = vec4(") + RegName(last.colorReg) + ".rgb, " + RegName(last.alphaReg) + ".a);\n";
  if (!alphaPasses)
    s += R"(  int a = int(clamp(c.a, 0.0, 1.0) * 255.0 + 0.5);
  bool p0 = Pass(uAlpha.x, a, uRef.x);
  bool p1 = Pass(uAlpha.y, a, uRef.y);
  bool pass = uAlpha.z == 0 ? (p0 && p1) : uAlpha.z == 1 ? (p0 || p1) : uAlpha.z == 2 ? (p0 != p1) : (p0 == p1);
  if (!pass) discard;
)";
  s += "  if (uOneAlpha != 0) c.a = 1.0;\n";
  if (k.fogType == kFogPerspLin || k.fogType == kFogPerspExp || k.fogType == kFogPerspExp2) {
    s += std::string("  float range = uFog.y - uFog.x;\n  float z = ") +
         (k.fogRangeAdj ? "length(vEye.xz)" : "-vEye.z") +
         ";\n  float t = range != 0.0 ? clamp((z - uFog.x) / range, 0.0, 1.0) : 1.0;\n";
    if (k.fogType == kFogPerspExp) s += "  t = 1.0 - exp2(-8.0 * t);\n";
    if (k.fogType == kFogPerspExp2) s += "  t = 1.0 - exp2(-8.0 * t * t);\n";
    s += "  c.rgb = mix(c.rgb, uFogClr, t);\n";
  }
  s += "  oColor = clamp(c, 0.0, 1.0);\n}\n";
  return s;
}

// What a combiner's shader is made from, as bytes.
std::string ProgramKey(const Combiner& k, const DrawCall& c, unsigned bound, bool alphaPasses) {
  std::string key;
  auto put = [&key](unsigned v) { key.push_back(static_cast<char>(v)); };
  put(alphaPasses);
  put(k.numChans);
  for (int i = 0; i < 2 * k.numChans && i < 4; ++i) {
    const ChanCtrl& ch = k.chans[i];
    put(ch.lighting), put(ch.ambSrc), put(ch.matSrc), put(ch.lightMask), put(ch.diffFn), put(ch.attnFn);
    unsigned terms = 0;
    for (int l = 0; l < kNbLights; ++l) terms |= static_cast<unsigned>(LightTerm(k, i, l)) << (2 * l);
    put(terms & 0xFF), put((terms >> 8) & 0xFF);
  }
  put(c.hasColor), put(c.hasTex), put(c.hasTex1), put(bound);
  put(k.numTexGens);
  for (int i = 0; i < k.numTexGens; ++i)
    put(k.texGens[i].src), put(k.texGens[i].mtx == kIdentityMtx), put(AffineTexGen(k, c, i));
  put(k.numStages);
  for (int i = 0; i < k.numStages; ++i) {
    const TevStage& t = k.stages[i];
    put(t.coord), put(t.map), put(t.chan);
    for (int j = 0; j < 4; ++j) put(t.colorIn[j]), put(t.alphaIn[j]);
    put(t.colorOp), put(t.colorBias), put(t.colorScale), put(t.colorReg), put(t.colorClamp);
    put(t.alphaOp), put(t.alphaBias), put(t.alphaScale), put(t.alphaReg), put(t.alphaClamp);
  }
  put(k.fogType);
  put(k.fogRangeAdj);
  put(k.yuv);
  return key;
}

void Uniform4(GLint loc, Rgba8 c) { glUniform4f(loc, c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

const GLenum kCompare[8] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kLogic[16] = {GL_CLEAR,  GL_AND,    GL_AND_REVERSE, GL_COPY,          GL_AND_INVERTED, GL_NOOP,
                           GL_XOR,    GL_OR,     GL_NOR,         GL_EQUIV,         GL_INVERT,       GL_OR_REVERSE,
                           GL_COPY_INVERTED, GL_OR_INVERTED, GL_NAND, GL_SET};

GLenum Factor(uint8_t f, bool source) {
  switch (f) {
    case kBlZero: return GL_ZERO;
    case kBlOne: return GL_ONE;
    case kBlOtherClr: return source ? GL_DST_COLOR : GL_SRC_COLOR;
    case kBlInvOtherClr: return source ? GL_ONE_MINUS_DST_COLOR : GL_ONE_MINUS_SRC_COLOR;
    case kBlSrcAlpha: return GL_SRC_ALPHA;
    case kBlInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlDstAlpha: return GL_DST_ALPHA;
    default: return GL_ONE_MINUS_DST_ALPHA;
  }
}

GLenum WrapOf(uint8_t w) { return w == kClamp ? GL_CLAMP_TO_EDGE : w == kMirror ? GL_MIRRORED_REPEAT : GL_REPEAT; }

GLenum ModeOf(Prim p) {
  switch (p) {
    case Prim::TriangleStrip: return GL_TRIANGLE_STRIP;
    case Prim::TriangleFan: return GL_TRIANGLE_FAN;
    case Prim::Lines: return GL_LINES;
    case Prim::LineStrip: return GL_LINE_STRIP;
    case Prim::Points: return GL_POINTS;
    default: return GL_TRIANGLES;
  }
}

bool HasWord(const char* list, const char* word) {
  if (!list) return false;
  const std::size_t n = std::strlen(word);
  for (const char* p = std::strstr(list, word); p; p = std::strstr(p + 1, word))
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return true;
  return false;
}

// The EGL display is set up once and kept for the process: Mesa's drivers
// keep process-wide state that initialising it again would only rebuild.
EGLDisplay SurfacelessDisplay(std::string* error) {
  static EGLDisplay display = EGL_NO_DISPLAY;
  static std::string failure;
  static bool tried = false;
  if (tried) {
    if (display == EGL_NO_DISPLAY && error) *error = failure;
    return display;
  }
  tried = true;
  const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  EGLDisplay d = EGL_NO_DISPLAY;
  if (getPlatformDisplay && HasWord(clientExts, "EGL_MESA_platform_surfaceless"))
    d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (d == EGL_NO_DISPLAY && getPlatformDisplay && HasWord(clientExts, "EGL_EXT_platform_device")) {
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    EGLDeviceEXT devices[8];
    EGLint n = 0;
    if (queryDevices && queryDevices(8, devices, &n) && n > 0)
      d = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[0], nullptr);
  }
  EGLint major = 0, minor = 0;
  if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) {
    failure = "EGL has no surfaceless or device platform to draw off-screen (install libegl-mesa0 and libgl1-mesa-dri)";
    if (error) *error = failure;
    return EGL_NO_DISPLAY;
  }
  display = d;
  return display;
}

// The GL state this back end last set, so that a call that would not change
// it is not made. Reset (every entry unknown) when another context was
// current.
class GlState {
 public:
  void Forget() { *this = GlState{}; }
  void Cap(GLenum cap, bool on) {
    int& slot = caps_[CapIndex(cap)];
    if (slot == static_cast<int>(on)) return;
    slot = on;
    if (on)
      glEnable(cap);
    else
      glDisable(cap);
  }
  void Viewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    if (Same(viewport_, {x, y, w, h})) return;
    glViewport(x, y, w, h);
  }
  void Scissor(GLint x, GLint y, GLsizei w, GLsizei h) {
    if (Same(scissor_, {x, y, w, h})) return;
    glScissor(x, y, w, h);
  }
  void DepthRange(double n, double f) {
    if (rangeKnown_ && range_[0] == n && range_[1] == f) return;
    rangeKnown_ = true, range_[0] = n, range_[1] = f;
    glDepthRange(n, f);
  }
  void DepthFunc(GLenum f) {
    if (depthFunc_ == f) return;
    depthFunc_ = f;
    glDepthFunc(f);
  }
  void DepthMask(bool on) {
    if (depthMask_ == static_cast<int>(on)) return;
    depthMask_ = on;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
  }
  void CullFace(GLenum f) {
    if (cullFace_ == f) return;
    cullFace_ = f;
    glCullFace(f);
  }
  void ColorMask(bool r, bool g, bool b, bool a) {
    if (Same(colorMask_, {r, g, b, a})) return;
    glColorMask(r, g, b, a);
  }
  void BlendColorAlpha(float a) {
    if (blendAlphaKnown_ && blendAlpha_ == a) return;
    blendAlphaKnown_ = true, blendAlpha_ = a;
    glBlendColor(0, 0, 0, a);
  }
  void BlendEquation(GLenum rgb, GLenum alpha) {
    if (Same(blendEq_, {static_cast<GLint>(rgb), static_cast<GLint>(alpha), 0, 0})) return;
    glBlendEquationSeparate(rgb, alpha);
  }
  void BlendFunc(GLenum s, GLenum d, GLenum sa, GLenum da) {
    if (Same(blendFn_, {static_cast<GLint>(s), static_cast<GLint>(d), static_cast<GLint>(sa), static_cast<GLint>(da)}))
      return;
    glBlendFuncSeparate(s, d, sa, da);
  }
  void LogicOp(GLenum op) {
    if (logicOp_ == op) return;
    logicOp_ = op;
    glLogicOp(op);
  }
  void ActiveTexture(GLuint unit) {
    if (activeUnit_ == unit) return;
    activeUnit_ = unit;
    glActiveTexture(GL_TEXTURE0 + unit);
  }
  // Binds a texture to the active unit.
  void BindTexture(GLuint name) {
    if (activeUnit_ < 8 && texture_[activeUnit_] == name) return;
    if (activeUnit_ < 8) texture_[activeUnit_] = name;
    glBindTexture(GL_TEXTURE_2D, name);
  }
  // Binds a texture to a unit, making it the active one only when it changes.
  void BindUnit(GLuint unit, GLuint name) {
    if (unit < 8 && texture_[unit] == name) return;
    ActiveTexture(unit);
    BindTexture(name);
  }
  // A deleted texture is no longer bound to any unit.
  void Deleted(GLuint name) {
    for (GLuint& t : texture_)
      if (t == name) t = 0;
  }

 private:
  static int CapIndex(GLenum cap) {
    switch (cap) {
      case GL_SCISSOR_TEST: return 0;
      case GL_DEPTH_TEST: return 1;
      case GL_CULL_FACE: return 2;
      case GL_DITHER: return 3;
      case GL_BLEND: return 4;
      default: return 5;  // GL_COLOR_LOGIC_OP
    }
  }
  template <class T>
  static bool Same(T (&slot)[4], std::type_identity_t<std::initializer_list<T>> v) {
    bool same = Known(slot);
    int i = 0;
    for (T x : v) same = same && slot[i++] == x;
    i = 0;
    for (T x : v) slot[i++] = x;
    return same;
  }
  template <class T>
  static bool Known(const T (&slot)[4]) {
    return !(slot[0] == T(-1) && slot[1] == T(-1) && slot[2] == T(-1) && slot[3] == T(-1));
  }
  int caps_[6] = {-1, -1, -1, -1, -1, -1};
  GLint viewport_[4] = {-1, -1, -1, -1}, scissor_[4] = {-1, -1, -1, -1};
  int colorMask_[4] = {-1, -1, -1, -1};
  GLint blendEq_[4] = {-1, -1, -1, -1}, blendFn_[4] = {-1, -1, -1, -1};
  bool rangeKnown_ = false, blendAlphaKnown_ = false;
  double range_[2] = {0, 0};
  float blendAlpha_ = 0;
  GLenum depthFunc_ = 0, cullFace_ = 0, logicOp_ = 0;
  int depthMask_ = -1;
  GLuint activeUnit_ = ~0u;
  GLuint texture_[8] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
};

}  // namespace

class GlBackend : public Backend {
 public:
  ~GlBackend() override { Close(); }

  bool Open(Kind kind, long width, long height, const std::string& title, std::string* error) {
    width_ = width;
    height_ = height;
    if (kind == Kind::Window ? !OpenWindow(title, error) : !OpenSurfaceless(error)) return false;
    active_ = this;
    return InitGl(error);
  }

  std::string Describe() const override { return version_ + ", " + renderer_; }
  bool HasS3tc() const override { return s3tc_; }

  void Draw(const DrawCall& c) override {
    Use();
    Bind(efb_);
    Apply(*c.state);
    static const Combiner kDefault;
    const Combiner& k = c.combiner ? *c.combiner : kDefault;
    unsigned bound = 0;
    const TexId* units = c.combiner ? c.textures : &c.texture;
    const int nbUnits = c.combiner ? 8 : 1;
    for (int i = 0; i < nbUnits; ++i)
      if (units[i] && textures_.count(units[i])) bound |= 1u << i;
    Program* prog = ProgramFor(k, c, bound, AlphaAlwaysPasses(*c.state));
    if (!prog) return;
    GLint first = -1;
    const std::size_t chunk = c.kept >= 0 ? static_cast<std::size_t>(c.kept / kKeptChunk) : 0;
    if (c.kept >= 0 && chunk < kept_.size() && c.count <= kKeptChunk) {
      BindVertexArray(kept_[chunk].vao);
      first = static_cast<GLint>(c.kept % kKeptChunk);
    } else if (c.vertices) {
      BindVertexArray(vao_);
      first = Stream(c.vertices, c.count);
    }
    if (first < 0) return;
    if (program_ != prog->id) glUseProgram(prog->id);
    program_ = prog->id;
    Program& g = *prog;
    if (g.Changed(g.proj, c.projection, 16)) glUniformMatrix4fv(g.proj, 1, GL_TRUE, c.projection);
    const float* p = c.posMtx;
    const float pos[16] = {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11], 0, 0, 0, 1};
    if (g.Changed(g.pos, pos, 16)) glUniformMatrix4fv(g.pos, 1, GL_TRUE, pos);
    static const float kIdentity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float* nrm = c.nrmMtx ? c.nrmMtx : kIdentity3;
    if (g.Changed(g.nrm, nrm, 9)) glUniformMatrix3fv(g.nrm, 1, GL_TRUE, nrm);
    const float z[3] = {c.state->zScale, c.state->zOffset, clipControl_ ? 1.0f : 0.0f};
    if (g.Changed(g.z, z, 3)) glUniform3fv(g.z, 1, z);
    SetAlphaTest(g, c.state->alphaComp[0], c.state->alphaComp[1], c.state->alphaOp);
    const GLint ref[2] = {c.state->alphaRef[0], c.state->alphaRef[1]};
    if (g.Changed(g.ref, ref, 2)) glUniform2iv(g.ref, 1, ref);
    // The destination alpha is written as the blend constant times the
    // source alpha: where the colour's blending reads no source alpha, the
    // source alpha is 1 after its test, so that the constant alone is written.
    const PixelState& ps = *c.state;
    const auto readsAlpha = [](uint8_t f) { return f == kBlSrcAlpha || f == kBlInvSrcAlpha; };
    const bool colourReadsAlpha = ps.blendMode == kBlend && (readsAlpha(ps.blendSrc) || readsAlpha(ps.blendDst));
    const GLint oneAlpha = ps.dstAlphaEnable && !colourReadsAlpha ? 1 : 0;
    if (g.Changed(g.oneAlpha, &oneAlpha, 1)) glUniform1i(g.oneAlpha, oneAlpha);
    const auto colour = [&g](GLint loc, Rgba8 v) {
      if (g.Changed(loc, &v, 1)) Uniform4(loc, v);
    };
    const auto vec3 = [&g](GLint loc, const float* v) {
      if (g.Changed(loc, v, 3)) glUniform3fv(loc, 1, v);
    };
    for (int i = 0; i < 2; ++i) {
      colour(g.amb[i], k.amb[i]);
      colour(g.mat[i], i == 0 && !c.combiner ? c.state->matColor : k.mat[i]);
    }
    for (int i = 0; i < 4; ++i) colour(g.reg[i], k.regs[i]);
    for (int i = 0; i < kNbLights; ++i) {
      if (g.lpos[i] < 0 && g.lclr[i] < 0) continue;
      const LightObj& l = k.lights[i];
      vec3(g.lpos[i], l.pos);
      vec3(g.ldir[i], l.dir);
      colour(g.lclr[i], l.color);
      vec3(g.la[i], l.a);
      vec3(g.lk[i], l.k);
    }
    float texMtx[kNbTexGens * 12] = {};
    for (int i = 0; i < k.numTexGens && i < kNbTexGens; ++i) {
      const uint32_t m = k.texGens[i].mtx;
      if (m != kIdentityMtx && c.mtxMemory) std::memcpy(&texMtx[i * 12], c.mtxMemory + m * 4, sizeof(float) * 12);
    }
    if (g.Changed(g.texMtx, texMtx, kNbTexGens * 12)) glUniform4fv(g.texMtx, kNbTexGens * 3, texMtx);
    const float fog[4] = {k.fogStart, k.fogEnd, k.fogNear, k.fogFar};
    if (g.Changed(g.fog, fog, 4)) glUniform4fv(g.fog, 1, fog);
    const float fogClr[3] = {k.fogColor.r / 255.0f, k.fogColor.g / 255.0f, k.fogColor.b / 255.0f};
    vec3(g.fogClr, fogClr);
    for (int i = 0; i < nbUnits; ++i) {
      gl_.BindUnit(static_cast<GLuint>(i), (bound & (1u << i)) ? units[i] : 0);
    }
    const GLsizei count = static_cast<GLsizei>(c.count);
    if (!DepthBeforeAlphaTest(ps)) {
      glDrawArrays(ModeOf(c.prim), first, count);
      return;
    }
    // The depth is compared and written before texturing: a fragment that
    // the alpha test then drops has written its depth all the same. GL tests
    // alpha first, so the depth is laid down in a pass of its own without
    // the alpha test, and the colour pass follows on that depth.
    // That pass writes no colour: a program that shades nothing lays the
    // depth down, from the same vertex shader.
    gl_.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    if (Program* depth = DepthProgram()) {
      glUseProgram(depth->id);
      if (depth->Changed(depth->proj, c.projection, 16)) glUniformMatrix4fv(depth->proj, 1, GL_TRUE, c.projection);
      if (depth->Changed(depth->pos, pos, 16)) glUniformMatrix4fv(depth->pos, 1, GL_TRUE, pos);
      if (depth->Changed(depth->z, z, 3)) glUniform3fv(depth->z, 1, z);
      glDrawArrays(ModeOf(c.prim), first, count);
      glUseProgram(g.id);
    } else {
      SetAlphaTest(g, kAlways, kAlways, kAopAnd);
      glDrawArrays(ModeOf(c.prim), first, count);
      SetAlphaTest(g, ps.alphaComp[0], ps.alphaComp[1], ps.alphaOp);
    }
    gl_.ColorMask(ps.colorUpdate, ps.colorUpdate, ps.colorUpdate, ps.alphaUpdate);
    gl_.DepthMask(GL_FALSE);
    const uint8_t f = ps.zFunc & 7;
    // The colour goes where this draw's depth now stands.
    gl_.DepthFunc(f == kAlways || f == kNever ? kCompare[f] : GL_EQUAL);
    glDrawArrays(ModeOf(c.prim), first, count);
    gl_.DepthMask(GL_TRUE);
    gl_.DepthFunc(kCompare[f]);
  }

  // Puts a draw's vertices into the stream buffer and answers the index of
  // the first (-1 when they cannot be stored). The buffer fills from the
  // front; when a draw no longer fits, it is orphaned (the driver keeps the
  // old storage for the draws still reading it) and filling starts again at
  // its front, so no draw waits for an earlier one and none makes a buffer
  // of its own.
  GLint Stream(const Vertex* v, std::size_t n) {
    const std::size_t bytes = n * sizeof(Vertex);
    if (n == 0 || n > static_cast<std::size_t>(INT32_MAX) / sizeof(Vertex)) return -1;
    if (bytes > streamSize_) {
      // A draw larger than the buffer: it grows to the next power of two.
      while (streamSize_ < bytes) streamSize_ *= 2;
      streamUsed_ = streamSize_;
    }
    if (streamUsed_ + bytes > streamSize_) {
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamSize_), nullptr, GL_STREAM_DRAW);
      streamUsed_ = 0;
      ++streamOrphans_;
    }
    void* dst = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(streamUsed_), static_cast<GLsizeiptr>(bytes),
                                 GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (!dst) return -1;
    std::memcpy(dst, v, bytes);
    glUnmapBuffer(GL_ARRAY_BUFFER);
    const auto first = static_cast<GLint>(streamUsed_ / sizeof(Vertex));
    streamUsed_ += bytes;
    return first;
  }

  // Puts vertices that later draws use again into the kept store: buffers of
  // kKeptChunk vertices, each with its vertex array, filled from the front
  // and never rewritten (a list that changes is kept anew, and one that keeps
  // changing is streamed instead), up to kMaxKeptChunks of them.
  long long Keep(const Vertex* v, std::size_t n) override {
    if (!n || n > kKeptChunk) return -1;
    Use();
    if (kept_.empty() || keptUsed_ + n > kKeptChunk) {
      if (kept_.size() >= kMaxKeptChunks) return -1;
      KeptChunk c;
      glGenBuffers(1, &c.vbo);
      glGenVertexArrays(1, &c.vao);
      BindVertexArray(c.vao);
      glBindBuffer(GL_ARRAY_BUFFER, c.vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kKeptChunk * sizeof(Vertex)), nullptr, GL_STATIC_DRAW);
      PointAttributes();
      kept_.push_back(c);
      keptUsed_ = 0;
    } else {
      glBindBuffer(GL_ARRAY_BUFFER, kept_.back().vbo);
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(keptUsed_ * sizeof(Vertex)),
                    static_cast<GLsizeiptr>(n * sizeof(Vertex)), v);
    // The stream buffer is the one bound between draws.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const long long first = static_cast<long long>((kept_.size() - 1) * kKeptChunk + keptUsed_);
    keptUsed_ += n;
    return first;
  }

  void ForgetKept() override {
    Use();
    for (const KeptChunk& c : kept_) {
      glDeleteBuffers(1, &c.vbo);
      glDeleteVertexArrays(1, &c.vao);
    }
    kept_.clear();
    keptUsed_ = 0;
    vaoBound_ = ~0u;
  }

  void BindVertexArray(GLuint vao) {
    if (vaoBound_ == vao) return;
    glBindVertexArray(vao);
    vaoBound_ = vao;
  }

  // The vertex layout of the bound vertex array over the bound buffer.
  static void PointAttributes() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, clr)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, tex)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, nrm)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, clr) + 4));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, tex) + 2 * sizeof(float)));
  }

  // How many vertices the kept store holds, in how many buffers.
  std::size_t NbKeptChunks() const { return kept_.size(); }

  // Whether a draw's depth must be written apart from its colour: its depth
  // is written before texturing and its alpha test may drop fragments.
  static bool DepthBeforeAlphaTest(const PixelState& s) {
    return s.zBeforeTex && s.zEnable && s.zUpdate && !AlphaAlwaysPasses(s);
  }

  // A display that runs at the console's 60 Hz paces the frames by its
  // retrace; on any other (or where the swap cannot wait) the pacer does,
  // so that the game keeps its speed on every monitor.
  void SetSwapInterval(int interval) override {
    Use();
    if (!window_) return;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (interval == interval_ && display == screen_) return;
    interval_ = interval;
    screen_ = display;
    SDL_DisplayMode mode{};
    // The screen's mode as it runs (0 Hz where it does not say).
    const bool sixty = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 59 &&
                       mode.refresh_rate <= 61;
    retraced_ = interval > 0 && sixty && SDL_GL_SetSwapInterval(interval) == 0;
    if (!retraced_) SDL_GL_SetSwapInterval(0);
  }

  // How many combiner programs have been built.
  std::size_t NbPrograms() const { return programs_.size(); }
  // How many times the stream buffer has started over, and its size.
  std::size_t NbStreamOrphans() const { return streamOrphans_; }
  std::size_t StreamSize() const { return streamSize_; }

  TexId CreateTexture(const TexUpload& t) override {
    Use();
    GLuint name = 0;
    glGenTextures(1, &name);
    gl_.ActiveTexture(0);
    gl_.BindTexture(name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(WrapOf(t.wrapS)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(WrapOf(t.wrapT)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.minFilter == kNear ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.magFilter == kNear ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    while (glGetError() != GL_NO_ERROR) {
    }
    if (t.plane || t.intensity) {
      // The texel in every component (I8), or everywhere but in alpha, which
      // is 1 (a video plane).
      const GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, t.plane ? GL_ONE : GL_RED};
      glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, static_cast<GLsizei>(t.width), static_cast<GLsizei>(t.height), 0, GL_RED,
                   GL_UNSIGNED_BYTE, t.data);
    } else if (t.dxt1)
      glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, static_cast<GLsizei>(t.width),
                             static_cast<GLsizei>(t.height), 0, static_cast<GLsizei>(t.bytes), t.data);
    else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(t.width), static_cast<GLsizei>(t.height), 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, t.data);
    gl_.BindTexture(0);
    if (glGetError() != GL_NO_ERROR) {
      glDeleteTextures(1, &name);
      return 0;
    }
    textures_[name] = {t.width, t.height, t.plane};
    return name;
  }

  bool UpdateTexture(TexId id, const TexUpload& t) override {
    auto it = textures_.find(id);
    if (!t.plane || it == textures_.end() || !it->second.plane || it->second.w != t.width || it->second.h != t.height)
      return false;
    Use();
    gl_.ActiveTexture(0);
    gl_.BindTexture(id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(t.width), static_cast<GLsizei>(t.height), GL_RED,
                    GL_UNSIGNED_BYTE, t.data);
    gl_.BindTexture(0);
    return true;
  }

  void DeleteTexture(TexId id) override {
    Use();
    if (!textures_.erase(id)) return;
    const GLuint name = id;
    glDeleteTextures(1, &name);
    gl_.Deleted(name);
  }

  void Clear(Rgba8 color, uint32_t depth24, const long* rect) override {
    Use();
    Bind(efb_);
    if (rect) {
      gl_.Cap(GL_SCISSOR_TEST, true);
      gl_.Scissor(static_cast<GLint>(rect[0]), static_cast<GLint>(height_ - rect[1] - rect[3]),
                static_cast<GLsizei>(rect[2]), static_cast<GLsizei>(rect[3]));
    } else {
      gl_.Cap(GL_SCISSOR_TEST, false);
    }
    gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.DepthMask(GL_TRUE);
    glClearColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
    glClearDepth(static_cast<double>(depth24) / 16777215.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    applied_ = false;
  }

  void CopyDisp() override {
    Use();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, efb_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, xfb_);
    gl_.Cap(GL_SCISSOR_TEST, false);
    const auto w = static_cast<GLint>(width_), h = static_cast<GLint>(height_);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    bound_ = ~0u;
    applied_ = false;
  }

  void Present() override {
    Use();
    if (!window_) return;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    const WindowRect r = Letterbox(w, h, syscfg::GetAspectRatio() == syscfg::kAspect16x9);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, xfb_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl_.Cap(GL_SCISSOR_TEST, false);
    gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);  // the bars
    if (r.w > 0) {
      // GL's rows run from the bottom.
      const auto x0 = static_cast<GLint>(r.x), y0 = static_cast<GLint>(h - r.y - r.h);
      glBlitFramebuffer(0, 0, static_cast<GLint>(width_), static_cast<GLint>(height_), x0, y0,
                        x0 + static_cast<GLint>(r.w), y0 + static_cast<GLint>(r.h), GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    SDL_GL_SwapWindow(window_);
    Pace();
    // Keeps the window answering; the events stay queued for the input layer.
    SDL_PumpEvents();
    bound_ = ~0u;
    applied_ = false;
  }

  void ReadFrame(std::vector<uint8_t>& rgba) override {
    Use();
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    std::vector<uint8_t> flipped(row * static_cast<std::size_t>(height_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, xfb_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.data());
    rgba.resize(flipped.size());
    // GL's rows run from the bottom.
    for (long y = 0; y < height_; ++y)
      std::memcpy(&rgba[static_cast<std::size_t>(y) * row],
                  &flipped[static_cast<std::size_t>(height_ - 1 - y) * row], row);
    bound_ = ~0u;
  }

  void ReadDrawn(long x, long y, long w, long h, uint8_t* rgba) override {
    Use();
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    std::vector<uint8_t> flipped(row * static_cast<std::size_t>(h));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, efb_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(static_cast<GLint>(x), static_cast<GLint>(height_ - y - h), static_cast<GLsizei>(w),
                 static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    for (long r = 0; r < h; ++r)
      std::memcpy(rgba + static_cast<std::size_t>(r) * row, &flipped[static_cast<std::size_t>(h - 1 - r) * row], row);
    bound_ = ~0u;
  }

  TexId CopyToTexture(long x, long y, long sw, long sh, TexId reuse, bool half) override {
    Use();
    const long w = half ? sw / 2 : sw, h = half ? sh / 2 : sh;
    GLuint name = reuse;
    auto it = textures_.find(reuse);
    if (it == textures_.end() || it->second.w != w || it->second.h != h) {
      glGenTextures(1, &name);
      gl_.ActiveTexture(0);
      gl_.BindTexture(name);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
      gl_.BindTexture(0);
      textures_[name] = {w, h};
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFbo_);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, efb_);
    gl_.Cap(GL_SCISSOR_TEST, false);
    // The rectangle's top row becomes the texture's first row. At half size
    // a linear blit samples the middle of each 2 x 2 box: its mean.
    const long bw = half ? 2 * w : sw, bh = half ? 2 * h : sh;
    const auto sy = static_cast<GLint>(height_ - y - bh);
    glBlitFramebuffer(static_cast<GLint>(x), sy, static_cast<GLint>(x + bw), sy + static_cast<GLint>(bh), 0,
                      static_cast<GLint>(h), static_cast<GLint>(w), 0, GL_COLOR_BUFFER_BIT,
                      half ? GL_LINEAR : GL_NEAREST);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    bound_ = ~0u;
    applied_ = false;
    return name;
  }

  void Flush() override {
    Use();
    glFlush();
  }
  void Finish() override {
    Use();
    glFinish();
  }

  void BeginQuery(uint32_t slot) override {
    Use();
    if (querying_) glEndQuery(GL_SAMPLES_PASSED);
    GLuint& q = queries_[slot];
    if (!q) glGenQueries(1, &q);
    glBeginQuery(GL_SAMPLES_PASSED, q);
    querying_ = true;
  }
  void EndQuery() override {
    Use();
    if (querying_) glEndQuery(GL_SAMPLES_PASSED);
    querying_ = false;
  }
  uint32_t QueryResult(uint32_t slot) override {
    Use();
    auto it = queries_.find(slot);
    if (it == queries_.end()) return 0;
    GLuint v = 0;
    glGetQueryObjectuiv(it->second, GL_QUERY_RESULT, &v);
    return v;
  }

 private:
  struct Size {
    long w, h;
    bool plane = false;
  };
  struct Program {
    GLuint id = 0;
    GLint proj = -1, pos = -1, nrm = -1, z = -1, alpha = -1, ref = -1, texMtx = -1, fog = -1, fogClr = -1, oneAlpha = -1;
    // Each element's own: a compiler keeps only the elements a shader uses.
    GLint amb[2] = {-1, -1}, mat[2] = {-1, -1}, reg[4] = {-1, -1, -1, -1};
    GLint lpos[kNbLights], ldir[kNbLights], lclr[kNbLights], la[kNbLights], lk[kNbLights];
    // The value each uniform was last given, so that an unchanged one is
    // not set again; false when loc holds n values of v already.
    template <class T>
    bool Changed(GLint loc, const T* v, std::size_t n) {
      if (loc < 0) return false;
      std::vector<unsigned char>& slot = last[loc];
      const std::size_t bytes = n * sizeof(T);
      if (slot.size() == bytes && !std::memcmp(slot.data(), v, bytes)) return false;
      slot.assign(reinterpret_cast<const unsigned char*>(v), reinterpret_cast<const unsigned char*>(v) + bytes);
      return true;
    }
    std::map<GLint, std::vector<unsigned char>> last;
  };

  static void SetAlphaTest(Program& g, GLint comp0, GLint comp1, GLint op) {
    const GLint a[3] = {comp0, comp1, op};
    if (g.Changed(g.alpha, a, 3)) glUniform3iv(g.alpha, 1, a);
  }

  // The program of the depth pass of a draw whose depth goes before its
  // alpha test: the combiners' vertex shader and a fragment shader without
  // work. Built at its first use; null (with one report) when it does not
  // build, and the draw's own program then lays the depth down.
  Program* DepthProgram() {
    const std::string key = "depth";
    auto it = programs_.find(key);
    if (it != programs_.end()) return it->second.id ? &it->second : nullptr;
    Program& p = programs_[key];
    const GLuint id = LinkWithVertexShader("#version 330 core\nvoid main() {}\n", "the depth pass's");
    if (!id) return nullptr;
    p.id = id;
    p.proj = glGetUniformLocation(id, "uProj");
    p.pos = glGetUniformLocation(id, "uPos");
    p.z = glGetUniformLocation(id, "uZ");
    return &p;
  }

  // A program of the shared vertex shader and this fragment source; 0, with a
  // report naming `what` shaders, when it does not compile or link.
  GLuint LinkWithVertexShader(const char* fragmentSource, const char* what) {
    std::string error;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, &error);
    if (!fs) {
      std::fprintf(stderr, "gfx: %s\n", error.c_str());
      return 0;
    }
    const GLuint id = glCreateProgram();
    glAttachShader(id, vertexShader_);
    glAttachShader(id, fs);
    glLinkProgram(id);
    glDetachShader(id, vertexShader_);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &linked);
    if (!linked) {
      std::fprintf(stderr, "gfx: %s shaders do not link\n", what);
      glDeleteProgram(id);
      return 0;
    }
    return id;
  }

  // The program of a combiner, built at its first use and kept; null (with
  // one report) when it does not build.
  Program* ProgramFor(const Combiner& k, const DrawCall& c, unsigned bound, bool alphaPasses) {
    const std::string key = ProgramKey(k, c, bound, alphaPasses);
    auto it = programs_.find(key);
    if (it != programs_.end()) return it->second.id ? &it->second : nullptr;
    Program& p = programs_[key];
    const GLuint id = LinkWithVertexShader(FragmentSource(k, c, bound, alphaPasses).c_str(), "a combiner's");
    if (!id) return nullptr;
    p.id = id;
    p.proj = glGetUniformLocation(id, "uProj");
    p.pos = glGetUniformLocation(id, "uPos");
    p.nrm = glGetUniformLocation(id, "uNrm");
    p.z = glGetUniformLocation(id, "uZ");
    p.alpha = glGetUniformLocation(id, "uAlpha");
    p.ref = glGetUniformLocation(id, "uRef");
    p.oneAlpha = glGetUniformLocation(id, "uOneAlpha");
    const auto element = [id](const char* name, int i) {
      return glGetUniformLocation(id, (std::string(name) + "[" + std::to_string(i) + "]").c_str());
    };
    for (int i = 0; i < 2; ++i) p.amb[i] = element("uAmb", i), p.mat[i] = element("uMat", i);
    for (int i = 0; i < 4; ++i) p.reg[i] = element("uReg", i);
    for (int i = 0; i < kNbLights; ++i) {
      p.lpos[i] = element("uLPos", i), p.ldir[i] = element("uLDir", i), p.lclr[i] = element("uLClr", i);
      p.la[i] = element("uLA", i), p.lk[i] = element("uLK", i);
    }
    p.texMtx = glGetUniformLocation(id, "uTexMtx");
    p.fog = glGetUniformLocation(id, "uFog");
    p.fogClr = glGetUniformLocation(id, "uFogClr");
    glUseProgram(id);
    program_ = id;
    const GLint samplers[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    glUniform1iv(glGetUniformLocation(id, "uTex"), 8, samplers);
    return &p;
  }

  bool OpenSurfaceless(std::string* error) {
    display_ = SurfacelessDisplay(error);
    if (display_ == EGL_NO_DISPLAY) return false;
    if (!HasWord(eglQueryString(display_, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
      if (error) *error = "the EGL display cannot make a context current without a surface";
      return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
      if (error) *error = "EGL does not offer desktop OpenGL";
      return false;
    }
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint n = 0;
    if (!eglChooseConfig(display_, configAttribs, &config, 1, &n) || n < 1) config = nullptr;  // no-config context
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttribs);
    if (context_ == EGL_NO_CONTEXT) {
      if (error) *error = "EGL could not create an OpenGL 3.3 core context";
      return false;
    }
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
      if (error) *error = "the OpenGL context could not be made current";
      return false;
    }
    return true;
  }

  // Holds a shown frame until its time at the console's 60 Hz, by the swap
  // interval asked. Behind by more than a frame, it starts over rather than
  // hurrying to catch up.
  void Pace() {
    using clock = std::chrono::steady_clock;
    if (interval_ <= 0) {
      paceNext_ = clock::time_point{};
      return;
    }
    const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(interval_ / 60.0));
    // Where the swap waited for the retrace, a frame is held only when it
    // came plainly early (a driver whose swap does not wait).
    const auto slack = retraced_ ? std::chrono::duration_cast<clock::duration>(std::chrono::milliseconds(4))
                                 : clock::duration::zero();
    const auto now = clock::now();
    if (paceNext_ == clock::time_point{} || now > paceNext_ + period) {
      paceNext_ = now + period;
      return;
    }
    if (now < paceNext_ - slack) std::this_thread::sleep_until(paceNext_ - slack);
    paceNext_ += period;
  }

  // Closing the window presses the power button; the event stays queued.
  static int WatchEvents(void*, SDL_Event* e) {
    if (e->type == SDL_QUIT || (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_CLOSE))
      host::os::PressPower();
    return 0;
  }

  bool OpenWindow(const std::string& title, std::string* error) {
    // The program's own handlers take the power and reset signals.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      if (error) *error = std::string("no window can be opened: ") + SDL_GetError() + " (use --headless)";
      return false;
    }
    sdl_ = true;
    // Without a display SDL falls back to drivers that show nothing.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || !std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) {
      if (error) *error = "no display to open a window on (use --headless)";
      return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const Options& o = GetOptions();
    WindowRect size{0, 0, o.windowWidth, o.windowHeight};
    SDL_Rect desktop{0, 0, 0, 0};
    if (o.fullscreen) {
      // The whole screen, also where no window manager makes it so.
      if (SDL_GetDisplayBounds(0, &desktop) == 0) size = WindowRect{0, 0, desktop.w, desktop.h};
    } else if (size.w <= 0 || size.h <= 0) {
      if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) SDL_GetDisplayBounds(0, &desktop);
      size = FitWindow(desktop.w, desktop.h);
    }
    if (size.w <= 0 || size.h <= 0) size = FitWindow(0, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(size.w),
                               static_cast<int>(size.h), flags);
    if (window_) glContext_ = SDL_GL_CreateContext(window_);
    if (!window_ || !glContext_) {
      if (error) *error = std::string("no OpenGL 3.3 core window: ") + SDL_GetError();
      return false;
    }
    SDL_SetWindowMinimumSize(window_, 160, 120);
    SDL_AddEventWatch(WatchEvents, nullptr);
    watching_ = true;
    // Until the renderer asks for the retrace, frames are not held.
    SDL_GL_SetSwapInterval(0);
    return true;
  }

  GLuint Compile(GLenum type, const char* source, std::string* error) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[1024] = "";
      glGetShaderInfoLog(s, sizeof log, nullptr, log);
      if (error) *error = std::string("the device's shader does not compile: ") + log;
      glDeleteShader(s);
      return 0;
    }
    return s;
  }

  bool InitGl(std::string* error) {
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!v) {
      if (error) *error = "the OpenGL context answers nothing";
      return false;
    }
    version_ = v;
    renderer_ = r ? r : "";
    GLint major = 0, minor = 0, count = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor < 33) {
      if (error) *error = "OpenGL " + version_ + " is older than 3.3";
      return false;
    }
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    bool clipExt = false;
    for (GLint i = 0; i < count; ++i) {
      const auto* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
      if (!e) continue;
      if (!std::strcmp(e, "GL_EXT_texture_compression_s3tc")) s3tc_ = true;
      if (!std::strcmp(e, "GL_ARB_clip_control")) clipExt = true;
    }
    clipControl_ = clipExt || major * 10 + minor >= 45;
    if (clipControl_) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);

    vertexShader_ = Compile(GL_VERTEX_SHADER, kVertexShader, error);
    if (!vertexShader_) return false;
    // The start state's program must build: it tells a driver that cannot.
    static const Combiner kStart;
    DrawCall probe;
    if (!ProgramFor(kStart, probe, 0, false)) {
      if (error) *error = "the device's shaders do not build";
      return false;
    }

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    vaoBound_ = vao_;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The stream buffer stays bound for the context's life; its vertex array
    // is bound for streamed draws, a kept chunk's for kept ones.
    // The stream buffer starts full, so that the first draw gives it storage.
    streamUsed_ = streamSize_;
    PointAttributes();

    const auto w = static_cast<GLsizei>(width_), h = static_cast<GLsizei>(height_);
    glGenRenderbuffers(3, rb_);
    glBindRenderbuffer(GL_RENDERBUFFER, rb_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, rb_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, rb_[2]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glGenFramebuffers(1, &efb_);
    glBindFramebuffer(GL_FRAMEBUFFER, efb_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb_[1]);
    const bool efbOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glGenFramebuffers(1, &xfb_);
    glBindFramebuffer(GL_FRAMEBUFFER, xfb_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_[2]);
    const bool xfbOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glGenFramebuffers(1, &copyFbo_);
    if (!efbOk || !xfbOk) {
      if (error) *error = "the frame buffers cannot be made";
      return false;
    }
    glFrontFace(GL_CW);  // the console's front faces turn clockwise on the screen
    // Both frames start black, with the far depth.
    glBindFramebuffer(GL_FRAMEBUFFER, xfb_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Clear(Rgba8{0, 0, 0, 255}, 0xFFFFFF, nullptr);
    if (glGetError() != GL_NO_ERROR) {
      if (error) *error = "OpenGL reported an error while setting up";
      return false;
    }
    return true;
  }

  void Close() {
    if (display_ != EGL_NO_DISPLAY || glContext_) {
      Use();
      {
        for (auto& t : textures_) {
          const GLuint n = t.first;
          glDeleteTextures(1, &n);
        }
        for (auto& q : queries_) glDeleteQueries(1, &q.second);
        for (auto& p : programs_)
          if (p.second.id) glDeleteProgram(p.second.id);
        if (vertexShader_) glDeleteShader(vertexShader_);
        if (vbo_) glDeleteBuffers(1, &vbo_);
        if (vao_) glDeleteVertexArrays(1, &vao_);
        for (const KeptChunk& c : kept_) {
          glDeleteBuffers(1, &c.vbo);
          glDeleteVertexArrays(1, &c.vao);
        }
        kept_.clear();
        if (efb_) glDeleteFramebuffers(1, &efb_);
        if (xfb_) glDeleteFramebuffers(1, &xfb_);
        if (copyFbo_) glDeleteFramebuffers(1, &copyFbo_);
        if (rb_[0]) glDeleteRenderbuffers(3, rb_);
      }
    }
    textures_.clear();
    if (active_ == this) active_ = nullptr;
    if (display_ != EGL_NO_DISPLAY) {
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
      eglReleaseThread();
      context_ = EGL_NO_CONTEXT;
      display_ = EGL_NO_DISPLAY;
    }
    if (watching_) SDL_DelEventWatch(WatchEvents, nullptr);
    watching_ = false;
    if (glContext_) SDL_GL_DeleteContext(glContext_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdl_) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      // The last user of SDL also lets go of what SDL holds for the process
      // (its D-Bus connection among others).
      if (SDL_WasInit(0) == 0) SDL_Quit();
    }
    glContext_ = nullptr;
    window_ = nullptr;
    sdl_ = false;
  }

  // Makes this back end's context current when another device's was.
  void Use() {
    if (active_ == this) return;
    if (glContext_)
      SDL_GL_MakeCurrent(window_, glContext_);
    else if (display_ != EGL_NO_DISPLAY)
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
    active_ = this;
    bound_ = ~0u;
    applied_ = false;
    gl_.Forget();
    program_ = 0;
    vaoBound_ = ~0u;
  }

  void Bind(GLuint fbo) {
    if (bound_ == fbo) return;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    bound_ = fbo;
  }

  void Apply(const PixelState& s) {
    if (applied_ && !std::memcmp(&s, &state_, sizeof s)) return;
    state_ = s;
    applied_ = true;
    const float* v = s.viewport;
    gl_.Viewport(static_cast<GLint>(std::lround(v[0])), static_cast<GLint>(std::lround(height_ - v[1] - v[3])),
               static_cast<GLsizei>(std::lround(v[2])), static_cast<GLsizei>(std::lround(v[3])));
    gl_.DepthRange(v[4], v[5]);
    gl_.Cap(GL_SCISSOR_TEST, true);
    gl_.Scissor(static_cast<GLint>(s.scissor[0]), static_cast<GLint>(height_ - s.scissor[1] - s.scissor[3]),
              static_cast<GLsizei>(s.scissor[2] > 0 ? s.scissor[2] : 0),
              static_cast<GLsizei>(s.scissor[3] > 0 ? s.scissor[3] : 0));
    if (s.zEnable) {
      gl_.Cap(GL_DEPTH_TEST, true);
      gl_.DepthFunc(kCompare[s.zFunc & 7]);
    } else {
      gl_.Cap(GL_DEPTH_TEST, false);
    }
    gl_.DepthMask(s.zUpdate ? GL_TRUE : GL_FALSE);
    if (s.cull == kCullNone) {
      gl_.Cap(GL_CULL_FACE, false);
    } else {
      gl_.Cap(GL_CULL_FACE, true);
      gl_.CullFace(s.cull == kCullFront ? GL_FRONT : s.cull == kCullBack ? GL_BACK : GL_FRONT_AND_BACK);
    }
    gl_.ColorMask(s.colorUpdate, s.colorUpdate, s.colorUpdate, s.alphaUpdate);
    if (s.dither)
      gl_.Cap(GL_DITHER, true);
    else
      gl_.Cap(GL_DITHER, false);
    // Destination alpha replaces the written alpha by a constant, whatever
    // the blending does with the colour.
    gl_.Cap(GL_COLOR_LOGIC_OP, false);
    const GLenum alphaSrc = s.dstAlphaEnable ? GL_CONSTANT_ALPHA : GL_NONE;
    if (s.dstAlphaEnable) gl_.BlendColorAlpha(s.dstAlpha / 255.0f);
    switch (s.blendMode) {
      case kBlend:
        gl_.Cap(GL_BLEND, true);
        gl_.BlendEquation(GL_FUNC_ADD, GL_FUNC_ADD);
        gl_.BlendFunc(Factor(s.blendSrc, true), Factor(s.blendDst, false),
                            alphaSrc ? alphaSrc : Factor(s.blendSrc, true), alphaSrc ? GL_ZERO : Factor(s.blendDst, false));
        break;
      case kBlendSubtract:
        gl_.Cap(GL_BLEND, true);
        gl_.BlendEquation(GL_FUNC_REVERSE_SUBTRACT, alphaSrc ? GL_FUNC_ADD : GL_FUNC_REVERSE_SUBTRACT);
        gl_.BlendFunc(GL_ONE, GL_ONE, alphaSrc ? alphaSrc : GL_ONE, alphaSrc ? GL_ZERO : GL_ONE);
        break;
      case kBlendLogic:
        gl_.Cap(GL_BLEND, false);
        gl_.Cap(GL_COLOR_LOGIC_OP, true);
        gl_.LogicOp(kLogic[s.logicOp & 15]);
        break;
      default:
        if (alphaSrc) {
          gl_.Cap(GL_BLEND, true);
          gl_.BlendEquation(GL_FUNC_ADD, GL_FUNC_ADD);
          gl_.BlendFunc(GL_ONE, GL_ZERO, alphaSrc, GL_ZERO);
        } else {
          gl_.Cap(GL_BLEND, false);
        }
    }
  }

  static GlBackend* active_;
  long width_ = 0, height_ = 0;
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  bool sdl_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext glContext_ = nullptr;
  bool watching_ = false;
  // The swap interval asked, the display it was chosen for, and whether the
  // display's retrace keeps it (else the pacer does).
  int interval_ = 0, screen_ = -1;
  bool retraced_ = false;
  std::chrono::steady_clock::time_point paceNext_;
  std::string version_, renderer_;
  bool s3tc_ = false, clipControl_ = false;
  GLuint vertexShader_ = 0, vao_ = 0, vbo_ = 0, efb_ = 0, xfb_ = 0, copyFbo_ = 0;
  GLuint rb_[3] = {0, 0, 0};
  // The vertex buffer every draw streams into: its size, the bytes used since
  // it was last orphaned, and how often that happened.
  std::size_t streamSize_ = std::size_t{1} << 20, streamUsed_ = 0, streamOrphans_ = 0;
  // The kept store (Keep): its buffers and how much of the last is used.
  struct KeptChunk {
    GLuint vbo = 0, vao = 0;
  };
  static constexpr std::size_t kKeptChunk = std::size_t{1} << 15, kMaxKeptChunks = 8;
  std::vector<KeptChunk> kept_;
  std::size_t keptUsed_ = 0;
  GLuint vaoBound_ = ~0u;
  GLuint program_ = 0;
  GlState gl_;
  std::map<std::string, Program> programs_;
  GLuint bound_ = ~0u;
  bool applied_ = false;
  PixelState state_;
  std::map<TexId, Size> textures_;
  std::map<uint32_t, GLuint> queries_;
  bool querying_ = false;
};

GlBackend* GlBackend::active_ = nullptr;

std::unique_ptr<Backend> OpenGlBackend(Kind kind, long width, long height, const std::string& title,
                                       std::string* error) {
  auto b = std::make_unique<GlBackend>();
  if (!b->Open(kind, width, height, title, error)) return nullptr;
  return b;
}

}  // namespace host::gfx
