/*
 * Encodes drawn pictures and mono sound into an AVI file through libavcodec and libavformat.
 * WriteMovie sets up one stream and encoder for the picture and one for each track, writes the
 * header, then feeds Encode a picture followed by that frame's share of each track. At the end it
 * flushes the encoders and writes the trailer. Output owns the library objects, so an early return
 * at any step releases them.
 */
#include "tools/movie/MovieWriter.h"

#include <algorithm>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/channel_layout.h>
}

namespace {

struct Output {
  AVFormatContext* format = nullptr;
  std::vector<AVCodecContext*> encoders;  // picture first, then the tracks
  // One frame serves both picture and sound, so it must be unreferenced after each use.
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  ~Output() {
    for (AVCodecContext*& c : encoders) avcodec_free_context(&c);
    av_frame_free(&frame);
    av_packet_free(&packet);
    // The file is closed before the context is freed, because pb is reached through it. format is
    // null when its allocation failed.
    if (format && !(format->oformat->flags & AVFMT_NOFILE)) avio_closep(&format->pb);
    avformat_free_context(format);
  }
};

// Returns false always, so a caller can report and leave in one statement.
bool Fail(std::string* error, const std::string& what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  *error = what + ": " + text;
  return false;
}

// Sends one frame (or the flush, with null) and writes every packet it gives.
int Encode(Output& out, int stream, AVFrame* frame) {
  // Stream and encoder share one index, because addStream appends to both together.
  AVCodecContext* c = out.encoders[stream];
  int r = avcodec_send_frame(c, frame);
  while (r >= 0) {
    r = avcodec_receive_packet(c, out.packet);
    // Neither is a failure: the encoder wants more input, or has been flushed empty.
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
    if (r < 0) return r;
    // The muxer may choose another time base for the stream when the header is written, so the
    // encoder's times are converted.
    av_packet_rescale_ts(out.packet, c->time_base, out.format->streams[stream]->time_base);
    out.packet->stream_index = stream;
    // Takes over the packet's reference and leaves it blank for the next turn; an error ends the
    // loop and is returned below.
    r = av_interleaved_write_frame(out.format, out.packet);
  }
  return r;
}

}  // namespace

void FillPicture(host::movie::Picture& p, uint8_t y, uint8_t u, uint8_t v) {
  std::fill(p.y.begin(), p.y.end(), y);
  std::fill(p.u.begin(), p.u.end(), u);
  std::fill(p.v.begin(), p.v.end(), v);
}

bool WriteMovie(const std::string& path, const MovieSpec& spec, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  // The size must be even because 4:2:0 chroma halves both sides, and the frame rate is a divisor
  // further down.
  if (spec.width <= 0 || spec.height <= 0 || spec.width % 2 || spec.height % 2 || spec.frameRate <= 0) {
    *error = "a movie needs an even, positive size and a frame rate";
    return false;
  }
  Output out;
  int r = avformat_alloc_output_context2(&out.format, nullptr, "avi", path.c_str());
  if (r < 0) return Fail(error, "cannot make " + path, r);

  const AVCodec* mpeg4 = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
  if (!mpeg4 || !pcm) {
    *error = "libavcodec lacks the MPEG-4 or PCM encoder";
    return false;
  }
  auto addStream = [&](const AVCodec* codec, auto setUp) -> int {
    AVStream* st = avformat_new_stream(out.format, nullptr);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!st || !c) return AVERROR(ENOMEM);
    // Handed to Output before it is opened, so a failure below still frees it.
    out.encoders.push_back(c);
    setUp(c);
    // Must be set before the encoder opens, as must all that setUp changes; the parameters are
    // copied after opening, which completes them.
    if (out.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int e = avcodec_open2(c, codec, nullptr);
    if (e >= 0) e = avcodec_parameters_from_context(st->codecpar, c);
    st->time_base = c->time_base;
    return e;
  };
  r = addStream(mpeg4, [&](AVCodecContext* c) {
    c->width = spec.width;
    c->height = spec.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, so a picture's pts is simply its number.
    c->time_base = AVRational{1, spec.frameRate};
    c->framerate = AVRational{spec.frameRate, 1};
    c->gop_size = 12;
    // A fine fixed quantiser: the demo's pictures come back near exact.
    c->flags |= AV_CODEC_FLAG_QSCALE;
    c->global_quality = FF_QP2LAMBDA * 2;
  });
  if (r < 0) return Fail(error, "cannot set up the picture of " + path, r);
  for (std::size_t t = 0; t < spec.tracks.size(); ++t) {
    r = addStream(pcm, [&](AVCodecContext* c) {
      c->sample_fmt = AV_SAMPLE_FMT_S16;
      c->sample_rate = spec.sampleRate;
      // One tick is one sample, so a sound frame's pts is its first sample's index.
      c->time_base = AVRational{1, spec.sampleRate};
      av_channel_layout_default(&c->ch_layout, 1);
    });
    if (r < 0) return Fail(error, "cannot set up sound track " + std::to_string(t) + " of " + path, r);
  }

  r = avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (r < 0) return Fail(error, "cannot write " + path, r);
  r = avformat_write_header(out.format, nullptr);
  if (r < 0) return Fail(error, "cannot write the header of " + path, r);

  out.frame = av_frame_alloc();
  out.packet = av_packet_alloc();
  if (!out.frame || !out.packet) return Fail(error, "out of memory", AVERROR(ENOMEM));
  host::movie::Picture picture;
  picture.width = spec.width;
  picture.height = spec.height;
  // Starts black (Y 16, U and V 128). The picture is kept between frames, so draw finds its
  // previous result in it.
  picture.y.assign(static_cast<std::size_t>(spec.width) * spec.height, 16);
  picture.u.assign(static_cast<std::size_t>(picture.ChromaWidth()) * picture.ChromaHeight(), 128);
  picture.v = picture.u;
  // Rounds down: 32000 / 30 gives 1066, and the last frame makes up the difference.
  const int samplesPerFrame = spec.sampleRate / spec.frameRate;
  std::vector<int64_t> sampleAt(spec.tracks.size(), 0);
  for (int i = 0; i < spec.frames; ++i) {
    if (spec.draw) spec.draw(i, picture);
    AVFrame* f = out.frame;
    f->format = AV_PIX_FMT_YUV420P;
    f->width = spec.width;
    f->height = spec.height;
    // Fresh buffers for each frame, as the encoder may still hold a reference to the previous
    // ones.
    if ((r = av_frame_get_buffer(f, 0)) < 0) return Fail(error, "out of memory", r);
    const uint8_t* planes[3] = {picture.y.data(), picture.u.data(), picture.v.data()};
    for (int p = 0; p < 3; ++p) {
      const int w = p ? picture.ChromaWidth() : spec.width, h = p ? picture.ChromaHeight() : spec.height;
      // Copied row by row, since linesize may be wider than the picture.
      for (int row = 0; row < h; ++row) std::memcpy(f->data[p] + static_cast<std::ptrdiff_t>(row) * f->linesize[p], planes[p] + static_cast<std::size_t>(row) * w, w);
    }
    f->pts = i;
    r = Encode(out, 0, f);
    av_frame_unref(f);
    if (r < 0) return Fail(error, "cannot encode frame " + std::to_string(i) + " of " + path, r);
    // Each frame's share of sound follows its picture, so the tracks stay interleaved.
    for (std::size_t t = 0; t < spec.tracks.size(); ++t) {
      const std::vector<int16_t>& samples = spec.tracks[t];
      const int64_t from = sampleAt[t];
      // The last frame takes all that is left: of 32000 samples over 30 frames, 29 * 1066 = 30914
      // are gone and 1086 remain. The outer min shortens the share of a track that ends early.
      const int64_t n = std::min<int64_t>(i + 1 == spec.frames ? static_cast<int64_t>(samples.size()) - from : samplesPerFrame, static_cast<int64_t>(samples.size()) - from);
      if (n <= 0) continue;
      f->format = AV_SAMPLE_FMT_S16;
      f->sample_rate = spec.sampleRate;
      // PCM accepts frames of any length, so the uneven last share needs no padding.
      f->nb_samples = static_cast<int>(n);
      av_channel_layout_default(&f->ch_layout, 1);
      if ((r = av_frame_get_buffer(f, 0)) < 0) return Fail(error, "out of memory", r);
      std::memcpy(f->data[0], samples.data() + from, static_cast<std::size_t>(n) * sizeof(int16_t));
      f->pts = from;
      sampleAt[t] += n;
      r = Encode(out, static_cast<int>(t) + 1, f);
      av_frame_unref(f);
      if (r < 0) return Fail(error, "cannot encode sound track " + std::to_string(t) + " of " + path, r);
    }
  }
  // A null frame makes each encoder give up the packets it still holds, which must reach the file
  // before the trailer.
  for (std::size_t s = 0; s < out.encoders.size(); ++s)
    if ((r = Encode(out, static_cast<int>(s), nullptr)) < 0) return Fail(error, "cannot finish " + path, r);
  r = av_write_trailer(out.format);
  if (r < 0) return Fail(error, "cannot finish " + path, r);
  return true;
}
