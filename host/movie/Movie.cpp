/*
 * Reads a movie through libavformat and libavcodec, turning packets into one current picture and a
 * queue of 16-bit sound for each track. DecodeFrame drives the work: it asks Receive for a picture
 * and, while there is none, reads packets, which go to the picture's decoder or through DrainTrack
 * into a track's queue. The library handles live in State, so Restart rewinds by swapping in a
 * freshly opened State, and Goto then decodes forward from there. The clock moves apart from the
 * decoding: the caller advances it, asks FrameDue, and decodes when the answer is true.
 */
#include "host/movie/Movie.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

namespace host::movie {

namespace {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The caller owns the returned context. On null the reason is in error, which must point to a
// string here.
AVCodecContext* OpenDecoder(const AVStream* stream, std::string* error) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) {
    *error = "no decoder for stream " + std::to_string(stream->index);
    return nullptr;
  }
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  // A failed allocation becomes ENOMEM, so the three steps share one failure path;
  // avcodec_free_context accepts a null context.
  int r = ctx ? avcodec_parameters_to_context(ctx, stream->codecpar) : AVERROR(ENOMEM);
  if (r >= 0) r = avcodec_open2(ctx, codec, nullptr);
  if (r < 0) {
    *error = "cannot open the decoder of stream " + std::to_string(stream->index) + ": " + AvError(r);
    avcodec_free_context(&ctx);
    return nullptr;
  }
  return ctx;
}

// One sample of any of the decoders' usual formats, as a 16-bit sample.
int16_t SampleAt(const AVFrame* f, int channels, int i, int c) {
  const auto fmt = static_cast<AVSampleFormat>(f->format);
  const bool planar = av_sample_fmt_is_planar(fmt);
  // Planar formats keep a plane for each channel, packed ones interleave them in plane 0: in
  // packed stereo, sample 3 of channel 1 is at 3 * 2 + 1 = 7, in planar stereo at 3 of plane 1.
  const int at = planar ? i : i * channels + c;
  const uint8_t* data = f->extended_data[planar ? c : 0];
  double x = 0.0;
  switch (av_get_packed_sample_fmt(fmt)) {
    // Unsigned 8-bit sound has its silence at 128: 128 gives 0, 0 gives -32768 and 255 gives
    // 32512.
    case AV_SAMPLE_FMT_U8: return static_cast<int16_t>((data[at] - 128) << 8);
    case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(data)[at];
    // The upper 16 bits are kept, the lower ones dropped.
    case AV_SAMPLE_FMT_S32: return static_cast<int16_t>(reinterpret_cast<const int32_t*>(data)[at] >> 16);
    case AV_SAMPLE_FMT_FLT: x = reinterpret_cast<const float*>(data)[at]; break;
    case AV_SAMPLE_FMT_DBL: x = reinterpret_cast<const double*>(data)[at]; break;
    default: return 0;
  }
  // Floating-point decoders can overshoot 1.0, which would wrap round in 16 bits without the
  // clamp. 0.5 gives 16384, and 1.7 gives 32767 like 1.0.
  return static_cast<int16_t>(std::lround(std::clamp(x, -1.0, 1.0) * 32767.0));
}

}  // namespace

// Owns the library handles of one opening of the file; path is kept so that Restart can open it
// again.
struct Movie::State {
  std::string path;
  AVFormatContext* format = nullptr;
  int videoIndex = -1;
  AVCodecContext* video = nullptr;
  // Has no destructor of its own: ~State frees ctx, so a track must be in tracks to be released.
  struct Track {
    int stream = -1;
    AVCodecContext* ctx = nullptr;
    // Interleaved samples, growing until TakeSamples or Goto empties them.
    std::vector<int16_t> queued;
  };
  std::vector<Track> tracks;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  bool drained = false;  // the demuxer reached the end and the decoders were flushed

  // Also runs on a half-opened State, as Open returns early on failure; the library's free
  // functions accept the handles that are still null.
  ~State() {
    for (Track& t : tracks) avcodec_free_context(&t.ctx);
    avcodec_free_context(&video);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avformat_close_input(&format);
  }

  static std::unique_ptr<State> Open(const std::string& path, std::string* error) {
    auto s = std::make_unique<State>();
    s->path = path;
    int r = avformat_open_input(&s->format, path.c_str(), nullptr, nullptr);
    if (r < 0) {
      *error = "cannot open " + path + ": " + AvError(r);
      return nullptr;
    }
    r = avformat_find_stream_info(s->format, nullptr);
    if (r < 0) {
      *error = "cannot read the streams of " + path + ": " + AvError(r);
      return nullptr;
    }
    s->videoIndex = av_find_best_stream(s->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (s->videoIndex < 0) {
      *error = path + " has no picture";
      return nullptr;
    }
    const AVStream* vs = s->format->streams[s->videoIndex];
    if (!(s->video = OpenDecoder(vs, error))) return nullptr;
    // Receive copies three 8-bit planes with halved chroma, so other layouts are refused here. The
    // two accepted formats share that layout and differ in value range.
    if (s->video->pix_fmt != AV_PIX_FMT_YUV420P && s->video->pix_fmt != AV_PIX_FMT_YUVJ420P) {
      *error = path + ": the picture is not YUV 4:2:0";
      return nullptr;
    }
    for (unsigned i = 0; i < s->format->nb_streams; ++i) {
      const AVStream* st = s->format->streams[i];
      if (st->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
      Track t;
      t.stream = static_cast<int>(i);
      // One sound track that cannot be decoded fails the whole opening, even if nobody would
      // listen to it.
      if (!(t.ctx = OpenDecoder(st, error))) return nullptr;
      s->tracks.push_back(std::move(t));
    }
    s->packet = av_packet_alloc();
    s->frame = av_frame_alloc();
    if (!s->packet || !s->frame) {
      *error = "out of memory";
      return nullptr;
    }
    return s;
  }

  // Queues every sound frame the track's decoder has ready.
  bool DrainTrack(Track& t) {
    for (;;) {
      const int r = avcodec_receive_frame(t.ctx, frame);
      // Both answers mean that nothing is left for now: the decoder wants another packet, or it
      // was flushed and is empty.
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return false;
      const int channels = t.ctx->ch_layout.nb_channels;
      for (int i = 0; i < frame->nb_samples; ++i)
        for (int c = 0; c < channels; ++c) t.queued.push_back(SampleAt(frame, channels, i, c));
      av_frame_unref(frame);
    }
  }
};

std::unique_ptr<Movie> Movie::Open(const std::string& path, std::string* error) {
  // Lets callers pass a null error while State::Open writes its reasons unconditionally.
  std::string ignored;
  auto s = State::Open(path, error ? error : &ignored);
  if (!s) return nullptr;
  return std::unique_ptr<Movie>(new Movie(std::move(s)));
}

Movie::Movie(std::unique_ptr<State> state) : s_(std::move(state)) {}
// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares it.
Movie::~Movie() = default;

int Movie::Width() const { return s_->video->width; }
int Movie::Height() const { return s_->video->height; }

int Movie::FrameRate() const {
  const AVStream* vs = s_->format->streams[s_->videoIndex];
  // The average rate is preferred, then the stream's base rate, then 30/1. FrameRateDivisor must
  // choose in the same way, or numerator and divisor would come from different fractions.
  const AVRational r = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
  return r.num > 0 && r.den > 0 ? r.num : 30;
}

int Movie::FrameRateDivisor() const {
  const AVStream* vs = s_->format->streams[s_->videoIndex];
  const AVRational r = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
  return r.num > 0 && r.den > 0 ? r.den : 1;
}

int Movie::FrameCount() const {
  const AVStream* vs = s_->format->streams[s_->videoIndex];
  // The container's own count wins; otherwise it is estimated from the duration in microseconds:
  // 10010000 at 30000/1001 gives 10.01 * 30000 / 1001 = 300. Zero means unknown.
  if (vs->nb_frames > 0) return static_cast<int>(vs->nb_frames);
  if (s_->format->duration <= 0) return 0;
  return static_cast<int>(std::lround(static_cast<double>(s_->format->duration) / AV_TIME_BASE * FrameRate() / FrameRateDivisor()));
}

int Movie::SoundTracks() const { return static_cast<int>(s_->tracks.size()); }

int Movie::SampleRate(int track) const {
  return track >= 0 && track < SoundTracks() ? s_->tracks[track].ctx->sample_rate : 0;
}

int Movie::Channels(int track) const {
  return track >= 0 && track < SoundTracks() ? s_->tracks[track].ctx->ch_layout.nb_channels : 0;
}

// False has three meanings, told apart by the flags: atEnd_, readError_, or neither, when the
// decoder needs another packet.
bool Movie::Receive() {
  State& s = *s_;
  const int r = avcodec_receive_frame(s.video, s.frame);
  if (r == AVERROR(EAGAIN)) return false;
  if (r == AVERROR_EOF) {
    atEnd_ = true;
    return false;
  }
  if (r < 0) {
    readError_ = true;
    return false;
  }
  const AVFrame* f = s.frame;
  picture_.width = f->width;
  picture_.height = f->height;
  const int cw = picture_.ChromaWidth(), ch = picture_.ChromaHeight();
  // Decoders may pad their rows, so each is copied alone: row 2 is read at 2 * stride and written
  // at 2 * w.
  auto copy = [](std::vector<uint8_t>& to, const uint8_t* from, int stride, int w, int h) {
    to.resize(static_cast<std::size_t>(w) * h);
    for (int row = 0; row < h; ++row) std::memcpy(&to[static_cast<std::size_t>(row) * w], from + static_cast<std::ptrdiff_t>(row) * stride, w);
  };
  copy(picture_.y, f->data[0], f->linesize[0], f->width, f->height);
  copy(picture_.u, f->data[1], f->linesize[1], cw, ch);
  copy(picture_.v, f->data[2], f->linesize[2], cw, ch);
  av_frame_unref(s.frame);
  ++frameNumber_;
  return true;
}

bool Movie::DecodeFrame() {
  State& s = *s_;
  if (atEnd_ || readError_) return false;
  for (;;) {
    // Asked before any packet is read, since a decoder can hold finished pictures, and one that is
    // full would refuse the next packet.
    if (Receive()) return true;
    if (atEnd_ || readError_) return false;
    if (s.drained) {
      // The flushed decoder answers EAGAIN only if it misbehaves.
      atEnd_ = true;
      return false;
    }
    const int r = av_read_frame(s.format, s.packet);
    if (r == AVERROR_EOF) {
      s.drained = true;
      // A null packet flushes a decoder. The sound tracks are emptied at once, while the delayed
      // pictures come out one by one through Receive, over later calls too.
      avcodec_send_packet(s.video, nullptr);
      for (State::Track& t : s.tracks) {
        avcodec_send_packet(t.ctx, nullptr);
        s.DrainTrack(t);
      }
      continue;
    }
    if (r < 0) {
      readError_ = true;
      return false;
    }
    bool ok = true;
    if (s.packet->stream_index == s.videoIndex) {
      ok = avcodec_send_packet(s.video, s.packet) >= 0;
    } else {
      // Packets of streams that are neither the picture nor a known track match nothing here and
      // are dropped with ok still true.
      for (State::Track& t : s.tracks)
        if (t.stream == s.packet->stream_index) ok = avcodec_send_packet(t.ctx, s.packet) >= 0 && s.DrainTrack(t);
    }
    // Released before ok is looked at, so the failure path drops its reference too.
    av_packet_unref(s.packet);
    if (!ok) {
      readError_ = true;
      return false;
    }
  }
}

bool Movie::Restart() {
  std::string error;
  // The new State is opened before the old one is let go, so on failure s_ stays valid for Width,
  // FrameRate and the rest.
  auto s = State::Open(s_->path, &error);
  if (!s) {
    readError_ = true;
    return false;
  }
  s_ = std::move(s);
  frameNumber_ = 0;
  atEnd_ = readError_ = false;
  picture_ = Picture{};
  return true;
}

bool Movie::Goto(int n) {
  if (!Restart()) return false;
  while (frameNumber_ < n)
    if (!DecodeFrame()) return false;
  for (State::Track& t : s_->tracks) t.queued.clear();
  // The clock is set to the start of frame n: frame 31 at 30000/1001 starts at 30 * 1001 / 30000 =
  // 1.001 seconds. The pause state is left as it was.
  clock_ = std::max(0, n - 1) * static_cast<double>(FrameRateDivisor()) / FrameRate();
  return true;
}

std::vector<int16_t> Movie::TakeSamples(int track) {
  if (track < 0 || track >= SoundTracks()) return {};
  return std::exchange(s_->tracks[track].queued, {});
}

void Movie::Advance(double seconds) {
  if (!paused_) clock_ += seconds;
}

bool Movie::FrameDue() const {
  // Frames count from 1, so frameNumber_ is also the zero-based index of the next one: at 25/1,
  // after 3 frames, the next is due at 3 / 25 = 0.12 seconds. The small margin absorbs rounding in
  // the summed time steps.
  return clock_ + 1e-9 >= frameNumber_ * static_cast<double>(FrameRateDivisor()) / FrameRate();
}

}  // namespace host::movie
