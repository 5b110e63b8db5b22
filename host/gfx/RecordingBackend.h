#pragma once
// A back end that draws nothing and keeps what it was asked: the device's call
// log (one line per call, "Name arg arg"), the textures as they were decoded,
// and every draw with its vertices and the pixel state in force. Its frame is
// only ever cleared: it holds the clear colour.
#include <map>
#include <string>
#include <vector>

#include "host/gfx/Backend.h"

namespace host::gfx {

class RecordingBackend : public Backend {
 public:
  struct Texture {
    TexUpload desc;  // data points into texels
    std::vector<uint8_t> texels;
  };
  struct DrawRecord {
    Prim prim;
    std::vector<Vertex> vertices;
    bool hasColor, hasTex;
    TexId texture;
    PixelState state;
    float projection[16];
    float posMtx[12];
    float nrmMtx[9];
    bool hasNormal, hasTex1;
    TexId textures[8];
    Combiner combiner;
  };

  RecordingBackend(long width, long height);

  std::string Describe() const override { return "recording"; }
  bool HasS3tc() const override { return s3tc; }
  bool Records() const override { return true; }
  void Note(const std::string& line) override { log.push_back(line); }

  void Draw(const DrawCall& call) override;
  TexId CreateTexture(const TexUpload& t) override;
  bool UpdateTexture(TexId id, const TexUpload& t) override;
  void DeleteTexture(TexId id) override;
  void Clear(Rgba8 color, uint32_t depth24, const long* rect) override;
  void CopyDisp() override { shown = drawn; }
  void Present() override { ++presents; }
  void ReadFrame(std::vector<uint8_t>& rgba) override;
  void ReadDrawn(long x, long y, long w, long h, uint8_t* rgba) override;
  TexId CopyToTexture(long x, long y, long w, long h, TexId reuse, bool half) override;
  void Flush() override {}
  void Finish() override {}
  void BeginQuery(uint32_t) override {}
  void EndQuery() override {}
  uint32_t QueryResult(uint32_t) override { return 0; }

  // The log lines that start with prefix.
  std::vector<std::string> Calls(const std::string& prefix) const;

  std::vector<std::string> log;
  std::map<TexId, Texture> textures;
  std::vector<DrawRecord> draws;
  int presents = 0;
  bool s3tc = true;  // whether it takes DXT1 blocks as a GL with S3TC does

 private:
  long width_, height_;
  Rgba8 drawn{}, shown{};
  TexId next_ = 1;
};

}  // namespace host::gfx
