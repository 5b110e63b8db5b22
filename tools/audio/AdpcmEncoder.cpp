/*
 * Turns PCM samples into ADPCM frames and back, and builds the header that goes with them.
 * EncodeAdpcm first fits one table of eight coefficient pairs to the whole signal, then takes the
 * frames in order, tries each pair with each scale and carries the winner's decoded history into
 * the next frame, so frames cannot be encoded on their own or out of order. The AdpcmSound it
 * fills holds the state that AdpcmHeader writes and DecodeAdpcmSound starts from. ReadWav stands
 * apart and yields samples in the form EncodeAdpcm takes.
 */
#include "tools/audio/AdpcmEncoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "host/audio/Adpcm.h"
#include "tools/bigfile/RecordBytes.h"

namespace {

using Pair = std::array<double, 2>;

// The least-squares pair predicting x[n] from x[n-1], x[n-2] over one frame.
Pair FitFrame(const std::vector<int16_t>& pcm, std::size_t start, double& energy) {
  double r11 = 0, r12 = 0, r22 = 0, b1 = 0, b2 = 0;
  energy = 0;
  // The last frame may be short, so n also stops at the end of the signal. The history reaches
  // back into the frame before and counts as 0 ahead of the first sample.
  for (std::size_t n = start; n < start + host::audio::kFrameSamples && n < pcm.size(); ++n) {
    const double x = pcm[n], y1 = n >= 1 ? pcm[n - 1] : 0.0, y2 = n >= 2 ? pcm[n - 2] : 0.0;
    r11 += y1 * y1;
    r12 += y1 * y2;
    r22 += y2 * y2;
    b1 += x * y1;
    b2 += x * y2;
    energy += x * x;
  }
  const double det = r11 * r22 - r12 * r12;
  // The determinant vanishes when the two delayed signals are proportional: at a constant level
  // r11, r12 and r22 are equal. One tap, b1 / r11, then does the work, and a silent history gives
  // (0, 0).
  if (std::fabs(det) < 1e-9 * (r11 * r22 + 1.0)) return {r11 > 0 ? b1 / r11 : 0.0, 0.0};
  return {(b1 * r22 - b2 * r12) / det, (b2 * r11 - b1 * r12) / det};
}

// Fixed point with 2048 for 1.0: 0.5 becomes 1024, and 16.0 would be 32768, which the clamp holds
// at 32767.
int16_t ToCoef(double c) { return static_cast<int16_t>(std::clamp(std::lround(c * 2048.0), -32768L, 32767L)); }

// Eight pairs: (0, 0) for silence and starts, and seven centres of the
// frames' own pairs, weighted by the frames' energy.
void FitCoefficients(const std::vector<int16_t>& pcm, int16_t coefs[16]) {
  std::vector<Pair> pairs;
  std::vector<double> weights;
  for (std::size_t s = 0; s < pcm.size(); s += host::audio::kFrameSamples) {
    double e = 0;
    Pair p = FitFrame(pcm, s, e);
    p[0] = std::clamp(p[0], -15.9, 15.9);
    p[1] = std::clamp(p[1], -15.9, 15.9);
    // Silent frames have nothing to fit and are left out. The square root makes a frame of 100
    // times the energy pull only 10 times as hard.
    if (e > 0) {
      pairs.push_back(p);
      weights.push_back(std::sqrt(e));
    }
  }
  std::array<Pair, 8> centres{};
  centres.fill({0.0, 0.0});
  if (!pairs.empty()) {
    std::vector<Pair> sorted = pairs;
    std::sort(sorted.begin(), sorted.end());
    // Starts the centres at evenly spaced ranks of the sorted pairs: 14 pairs give ranks 1, 3, 5
    // up to 13. With fewer than seven pairs some centres start out equal.
    for (std::size_t k = 1; k < 8; ++k) centres[k] = sorted[(k - 1) * sorted.size() / 7 + sorted.size() / 14];
    for (int iter = 0; iter < 12; ++iter) {
      std::array<Pair, 8> sum{};
      std::array<double, 8> w{};
      for (std::size_t i = 0; i < pairs.size(); ++i) {
        // The search starts at 1 so that centre 0 stays (0, 0).
        std::size_t best = 1;
        double bestD = std::numeric_limits<double>::max();
        for (std::size_t k = 1; k < 8; ++k) {
          const double d = std::pow(pairs[i][0] - centres[k][0], 2) + std::pow(pairs[i][1] - centres[k][1], 2);
          if (d < bestD) {
            bestD = d;
            best = k;
          }
        }
        sum[best][0] += pairs[i][0] * weights[i];
        sum[best][1] += pairs[i][1] * weights[i];
        w[best] += weights[i];
      }
      // A centre that drew no pair keeps its place, as dividing by its zero weight would give NaN.
      for (std::size_t k = 1; k < 8; ++k)
        if (w[k] > 0) centres[k] = {sum[k][0] / w[k], sum[k][1] / w[k]};
    }
  }
  for (std::size_t k = 0; k < 8; ++k) {
    coefs[2 * k] = ToCoef(centres[k][0]);
    coefs[2 * k + 1] = ToCoef(centres[k][1]);
  }
}

// Encodes one frame with a pair and a scale from the decoder's history;
// the squared error, the nibbles and the history after it.
double TryFrame(const int16_t* x, int n, const int16_t coefs[16], int index, int scale, int16_t yn1, int16_t yn2,
                uint8_t nibbles[14], int16_t& out1, int16_t& out2) {
  const uint8_t header = static_cast<uint8_t>(index << 4 | scale);
  double err = 0;
  for (int i = 0; i < host::audio::kFrameSamples; ++i) {
    // Past the end of the input the target is silence. Those steps still produce nibbles and
    // history but add nothing to the error.
    const double target = i < n ? x[i] : 0.0;
    const double predicted = (coefs[2 * index] * yn1 + coefs[2 * index + 1] * yn2) / 2048.0;
    // The nibble counts steps of 1 << scale: a target of 100 against a prediction of 60 at scale 3
    // gives 40 / 8 = 5, so 4, 5 and 6 are tried below.
    long q = std::lround((target - predicted) / static_cast<double>(1 << scale));
    q = std::clamp(q, -8L, 7L);
    // The rounding of the decoder may favour a neighbour; keep the better.
    int bestNib = static_cast<int>(q) & 0xF;
    int16_t b1 = yn1, b2 = yn2;
    double bestE = std::numeric_limits<double>::max();
    for (long c = q - 1; c <= q + 1; ++c) {
      if (c < -8 || c > 7) continue;
      int16_t t1 = yn1, t2 = yn2;
      const int16_t s = host::audio::AdpcmSample(static_cast<int>(c) & 0xF, header, coefs, t1, t2);
      const double e = (s - target) * (s - target);
      if (e < bestE) {
        bestE = e;
        bestNib = static_cast<int>(c) & 0xF;
        b1 = t1;
        b2 = t2;
      }
    }
    nibbles[i] = static_cast<uint8_t>(bestNib);
    // The history moves on with decoded samples, not with the input, so the next prediction
    // already includes this sample's rounding error.
    yn1 = b1;
    yn2 = b2;
    if (i < n) err += bestE;
  }
  out1 = yn1;
  out2 = yn2;
  return err;
}

}  // namespace

AdpcmSound EncodeAdpcm(const std::vector<int16_t>& pcm, uint32_t rate, bool loop, uint32_t loopStartSample,
                       std::size_t freshEvery) {
  AdpcmSound s;
  s.rate = rate;
  s.samples = static_cast<uint32_t>(pcm.size());
  FitCoefficients(pcm, s.coefs);
  // Rounds up, so 15 samples take two frames.
  const std::size_t frames = (pcm.size() + host::audio::kFrameSamples - 1) / host::audio::kFrameSamples;
  s.data.assign(frames * host::audio::kFrameBytes, 0);
  int16_t yn1 = 0, yn2 = 0;
  std::vector<int16_t> decoded(frames * host::audio::kFrameSamples);
  for (std::size_t f = 0; f < frames; ++f) {
    const std::size_t at = f * host::audio::kFrameSamples;
    // Has to come before the search, so that the pair and scale are chosen for the empty history
    // the voice will have.
    if (freshEvery && f % freshEvery == 0) yn1 = yn2 = 0;
    const int n = static_cast<int>(std::min<std::size_t>(host::audio::kFrameSamples, pcm.size() - at));
    double best = std::numeric_limits<double>::max();
    uint8_t bestNibbles[14] = {}, header = 0;
    int16_t best1 = 0, best2 = 0;
    for (int index = 0; index < 8; ++index)
      for (int scale = 0; scale < 12; ++scale) {
        uint8_t nib[14];
        int16_t o1, o2;
        const double e = TryFrame(pcm.data() + at, n, s.coefs, index, scale, yn1, yn2, nib, o1, o2);
        // On a tie the earlier candidate stays: the lower pair, then the lower scale.
        if (e < best) {
          best = e;
          std::memcpy(bestNibbles, nib, sizeof nib);
          header = static_cast<uint8_t>(index << 4 | scale);
          best1 = o1;
          best2 = o2;
        }
      }
    uint8_t* frame = s.data.data() + f * host::audio::kFrameBytes;
    frame[0] = header;
    // The earlier sample goes into the high half: nibbles 3 and 10 make 0x3A.
    for (int i = 0; i < 7; ++i) frame[1 + i] = static_cast<uint8_t>(bestNibbles[2 * i] << 4 | bestNibbles[2 * i + 1]);
    // Decodes the chosen nibbles from the history the frame began with, so this must run before
    // yn1 and yn2 are replaced. The samples are kept for the loop history below.
    int16_t d1 = yn1, d2 = yn2;
    for (int i = 0; i < host::audio::kFrameSamples; ++i)
      decoded[at + static_cast<std::size_t>(i)] = host::audio::AdpcmSample(bestNibbles[i], header, s.coefs, d1, d2);
    yn1 = best1;
    yn2 = best2;
  }
  s.predScale = s.data.empty() ? 0 : s.data[0];
  s.initial = 2;
  // The address of the last sample itself, which is why the nibble count is one more.
  s.loopEnd = pcm.empty() ? 2 : static_cast<uint32_t>(host::audio::SampleToNibble(pcm.size() - 1));
  s.nibbles = s.loopEnd + 1;
  s.loopFlag = loop ? 1 : 0;
  // A loop start at or past the end falls back to sample 0, while loopFlag stays set.
  const uint32_t ls = loop && loopStartSample < pcm.size() ? loopStartSample : 0;
  s.loopStart = static_cast<uint32_t>(host::audio::SampleToNibble(ls));
  // The header byte of the frame that holds the loop start: sample 30 lies in frame 2, so byte 16.
  if (!s.data.empty()) s.loopPredScale = s.data[ls / host::audio::kFrameSamples * host::audio::kFrameBytes];
  s.loopYn1 = ls >= 1 ? decoded[ls - 1] : 0;
  s.loopYn2 = ls >= 2 ? decoded[ls - 2] : 0;
  return s;
}

std::vector<uint8_t> AdpcmHeader(const AdpcmSound& s) {
  std::vector<uint8_t> out;
  RecordBytes b{out};
  b.U32(s.samples);
  b.U32(s.nibbles);
  b.U32(s.rate);
  b.U16(s.loopFlag);
  b.U16(0);
  b.U32(s.loopStart);
  b.U32(s.loopEnd);
  b.U32(s.initial);
  for (int16_t c : s.coefs) b.U16(static_cast<uint16_t>(c));
  b.U16(0);
  b.U16(s.predScale);
  b.U16(static_cast<uint16_t>(s.yn1));
  b.U16(static_cast<uint16_t>(s.yn2));
  b.U16(s.loopPredScale);
  b.U16(static_cast<uint16_t>(s.loopYn1));
  b.U16(static_cast<uint16_t>(s.loopYn2));
  // The fields above end at byte 74; zeros fill the rest.
  out.resize(96, 0);
  return out;
}

std::vector<int16_t> DecodeAdpcmSound(const AdpcmSound& s) {
  std::vector<int16_t> out(s.samples);
  // Dividing first drops a partial frame: 20 bytes hold 28 samples, not 35. DecodeAdpcm is given
  // no data length, so the count has to be checked here.
  if (s.samples > s.data.size() / host::audio::kFrameBytes * host::audio::kFrameSamples) return {};
  host::audio::DecodeAdpcm(s.data.data(), s.samples, s.coefs, s.yn1, s.yn2, out.data());
  return out;
}

bool ReadWav(const std::vector<uint8_t>& bytes, std::vector<int16_t>& pcm, uint32_t& rate, std::string& error) {
  auto u32 = [&](std::size_t at) {
    return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
  };
  auto u16 = [&](std::size_t at) { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); };
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return false;
  }
  uint16_t channels = 0, bits = 0;
  bool haveFormat = false;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const uint32_t size = u32(at + 4);
    const std::size_t body = at + 8;
    // Compares with the bytes left instead of adding to the offset, so a huge size cannot wrap
    // around. The loop condition keeps body within the file.
    if (size > bytes.size() - body) {
      error = "a chunk runs past the end of the file";
      return false;
    }
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
      if (u16(body) != 1) {
        error = "not plain PCM";
        return false;
      }
      channels = u16(body + 2);
      rate = u32(body + 4);
      bits = u16(body + 14);
      haveFormat = true;
    } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      // The format chunk has to come before the data chunk, since the layout of the samples is
      // known only from it.
      if (!haveFormat || bits != 16 || channels == 0) {
        error = "only 16-bit PCM is read";
        return false;
      }
      // An incomplete last frame is dropped: 10 bytes of stereo give 2 frames. The loop takes the
      // first channel of each.
      const std::size_t frames = size / (2u * channels);
      pcm.resize(frames);
      for (std::size_t i = 0; i < frames; ++i) pcm[i] = static_cast<int16_t>(u16(body + i * 2u * channels));
      return true;
    }
    // Chunks are aligned to two bytes, so an odd size is followed by a pad byte that the size does
    // not count.
    at = body + size + (size & 1);
  }
  error = "no data chunk";
  return false;
}
