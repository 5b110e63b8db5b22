// A 640x480 video's frames decoded and put on the graphics device as the
// movie player does it (the program's decoder over host/movie, its picture's
// three planes uploaded into the device's reused plane textures), against
// libavformat/libavcodec decoding the same file and a plain glTexSubImage2D
// of each plane straight from the decoder's frame into R8 textures. Both
// sides open the movie, decode its 30 frames, upload each and wait for the
// device; the last frame's planes are compared byte for byte.
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/Compare.h"
#include "bench/Heap.h"
#include "bench/TempDir.h"
#include "engine/platform/MovieDecoder_K.h"
#include "host/gfx/Gfx.h"
#include "tools/movie/MovieWriter.h"

namespace {

constexpr int kW = 640, kH = 480, kFrames = 30;

// A picture with detail in every plane that moves from frame to frame.
void DrawFrame(int i, host::movie::Picture& p) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      p.y[static_cast<std::size_t>(y) * p.width + x] =
          static_cast<uint8_t>(40 + ((x + 3 * i) * 7 ^ (y - 2 * i) * 5) % 170);
  for (int y = 0; y < p.ChromaHeight(); ++y)
    for (int x = 0; x < p.ChromaWidth(); ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * p.ChromaWidth() + x;
      p.u[at] = static_cast<uint8_t>(64 + (x + y + i) % 128);
      p.v[at] = static_cast<uint8_t>(64 + (x * 3 - y + 2 * i) % 128);
    }
}

// The reference: libavcodec straight into glTexSubImage2D.
struct Reference {
  GLuint tex[3] = {0, 0, 0};
  std::vector<uint8_t> last[3];

  Reference() {
    glGenTextures(3, tex);
    for (int i = 0; i < 3; ++i) {
      const int w = i ? kW / 2 : kW, h = i ? kH / 2 : kH;
      glBindTexture(GL_TEXTURE_2D, tex[i]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  ~Reference() { glDeleteTextures(3, tex); }

  void Upload(const AVFrame* f) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < 3; ++i) {
      glBindTexture(GL_TEXTURE_2D, tex[i]);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, f->linesize[i]);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, i ? kW / 2 : kW, i ? kH / 2 : kH, GL_RED, GL_UNSIGNED_BYTE, f->data[i]);
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  void Keep(const AVFrame* f) {
    for (int i = 0; i < 3; ++i) {
      const int w = i ? kW / 2 : kW, h = i ? kH / 2 : kH;
      last[i].resize(static_cast<std::size_t>(w) * h);
      for (int y = 0; y < h; ++y) std::memcpy(&last[i][static_cast<std::size_t>(y) * w], f->data[i] + y * f->linesize[i], w);
    }
  }

  // Decodes and uploads every frame of the file; false on a failure.
  bool Play(const std::string& path) {
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return false;
    bool ok = avformat_find_stream_info(fmt, nullptr) >= 0;
    const int stream = ok ? av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
    AVCodecContext* ctx = nullptr;
    if (stream >= 0) {
      const AVCodec* codec = avcodec_find_decoder(fmt->streams[stream]->codecpar->codec_id);
      ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
      ok = ctx && avcodec_parameters_to_context(ctx, fmt->streams[stream]->codecpar) >= 0 &&
           avcodec_open2(ctx, codec, nullptr) >= 0;
    }
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int frames = 0;
    auto drain = [&] {
      while (avcodec_receive_frame(ctx, frame) >= 0) {
        Upload(frame);
        if (++frames == kFrames) Keep(frame);
        av_frame_unref(frame);
      }
    };
    while (ok && av_read_frame(fmt, pkt) >= 0) {
      if (pkt->stream_index == stream && avcodec_send_packet(ctx, pkt) >= 0) drain();
      av_packet_unref(pkt);
    }
    if (ok) {
      avcodec_send_packet(ctx, nullptr);
      drain();
    }
    glFinish();
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
    return ok && frames == kFrames;
  }
};

// The engine: the program's decoder and the device's planes.
struct Engine {
  host::gfx::Device& device;
  host::gfx::TexId planes[3] = {0, 0, 0};
  std::vector<uint8_t> last[3];

  explicit Engine(host::gfx::Device& d) : device(d) {}
  ~Engine() {
    for (host::gfx::TexId id : planes) device.DeleteTexture(id);
  }

  bool Play(const std::string& path) {
    MovieDecoder_K* movie = MovieDecoder_K::Open(path.c_str());
    if (!movie) return false;
    const long sizes[3][2] = {{kW, kH}, {kW / 2, kH / 2}, {kW / 2, kH / 2}};
    int frames = 0;
    while (movie->DoFrame()) {
      for (int i = 0; i < 3; ++i) planes[i] = device.CreatePlane(movie->Plane(i), sizes[i][0], sizes[i][1], planes[i]);
      if (++frames == kFrames)
        for (int i = 0; i < 3; ++i) last[i].assign(movie->Plane(i), movie->Plane(i) + sizes[i][0] * sizes[i][1]);
    }
    device.DrawDone();
    delete movie;
    return frames == kFrames;
  }
};

void BM_MovieFrameVsAvcodecTexSubImage(benchmark::State& state) {
  UseHeapOfAtLeast(64u << 20);
  TempDir dir("kalvu-moviebench");
  const std::string path = dir.Path() + "/BENCH.BIK";
  MovieSpec spec;
  spec.width = kW;
  spec.height = kH;
  spec.frameRate = 30;
  spec.frames = kFrames;
  spec.draw = DrawFrame;
  std::string error;
  if (!WriteMovie(path, spec, &error)) {
    state.SkipWithError(("the movie cannot be written: " + error).c_str());
    return;
  }
  host::gfx::OpenParams params;
  params.kind = host::gfx::Kind::Headless;
  auto device = host::gfx::Open(params, &error);
  if (!device) {
    state.SkipWithError(("no GL device: " + error).c_str());
    return;
  }
  Reference reference;
  Engine engine(*device);
  bool ok = true;
  Compare(
      state, {.run = [&] { ok = reference.Play(path) && ok; }, .units = kFrames},
      {.run = [&] { ok = engine.Play(path) && ok; }, .units = kFrames}, CompareClock::Wall);
  if (!ok) state.SkipWithError("a side did not decode the movie's 30 frames");
  for (int i = 0; i < 3; ++i)
    if (reference.last[i] != engine.last[i]) state.SkipWithError("the two sides decoded different pictures");
}
BENCHMARK(BM_MovieFrameVsAvcodecTexSubImage)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
