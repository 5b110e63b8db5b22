// Our decoder against libavcodec's decoder of the same frames ("adpcm_thp",
// which reads a packet of the coefficients, the history and the frames).
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <cmath>
#include <vector>

#include "tools/audio/AdpcmEncoder.h"
#include "tools/bigfile/RecordBytes.h"

namespace adpcmreferencetest {

namespace {

// Returns an empty vector when the decoder is absent or will not open, which the caller's size
// check then reports as a failure.
std::vector<int16_t> ReferenceDecode(const AdpcmSound& s) {
  std::vector<uint8_t> packet;
  RecordBytes b{packet};
  b.U32(static_cast<uint32_t>(s.data.size()));
  b.U32(s.samples);
  // The coefficients are signed, so the casts keep their bit patterns while they go out as 16-bit
  // words.
  for (int16_t c : s.coefs) b.U16(static_cast<uint16_t>(c));
  b.U16(static_cast<uint16_t>(s.yn1));
  b.U16(static_cast<uint16_t>(s.yn2));
  b.Raw(s.data.data(), s.data.size());
  // libavcodec may read past the end of a packet, so it requires zeroed padding there. The packet
  // size set below leaves the padding out, or it would be taken for sound.
  packet.resize(packet.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);

  std::vector<int16_t> out;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_THP);
  if (!codec) return out;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  av_channel_layout_default(&ctx->ch_layout, 1);
  ctx->sample_rate = static_cast<int>(s.rate);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  if (avcodec_open2(ctx, codec, nullptr) == 0) {
    pkt->data = packet.data();
    pkt->size = static_cast<int>(packet.size() - AV_INPUT_BUFFER_PADDING_SIZE);
    if (avcodec_send_packet(ctx, pkt) == 0) {
      // One packet may yield several frames, so the loop drains the decoder until it has no more.
      // With a single channel, plane 0 holds all the samples.
      while (avcodec_receive_frame(ctx, frame) == 0) {
        const auto* p = reinterpret_cast<const int16_t*>(frame->extended_data[0]);
        out.insert(out.end(), p, p + frame->nb_samples);
      }
    }
  }
  av_frame_free(&frame);
  // The packet only borrows the vector's bytes, with no buffer reference of its own, so freeing it
  // leaves them to the vector.
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
  return out;
}

TEST(AdpcmReferenceTest, OurDecoderMatchesLibavcodecSampleForSample) {
  for (const char* kind : {"sine", "chirp", "noise"}) {
    SCOPED_TRACE(kind);
    // 2800 samples are exactly 200 frames of 14, so neither decoder has a partial last frame to
    // cut.
    std::vector<int16_t> pcm(2800);
    uint32_t seed = 1;
    double phase = 0;
    for (std::size_t i = 0; i < pcm.size(); ++i) {
      const std::string k = kind;
      phase += 6.283185307 * (k == "chirp" ? 50.0 + 3.0 * double(i) : 700.0) / 32000.0;
      // A fixed seed and unsigned wraparound give the same noise on each run; the sample is taken
      // from the upper 16 bits.
      seed = seed * 1664525u + 1013904223u;
      pcm[i] = k == "noise" ? static_cast<int16_t>(seed >> 16) : static_cast<int16_t>(std::lround(20000 * std::sin(phase)));
    }
    const AdpcmSound s = EncodeAdpcm(pcm, 32000);
    const std::vector<int16_t> ours = DecodeAdpcmSound(s), theirs = ReferenceDecode(s);
    // Must stop the test on a mismatch, because the loop below indexes both vectors by the length
    // of ours.
    ASSERT_EQ(theirs.size(), ours.size());
    long differ = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) differ += ours[i] != theirs[i];
    EXPECT_EQ(differ, 0);
  }
}

}  // namespace

}  // namespace adpcmreferencetest
