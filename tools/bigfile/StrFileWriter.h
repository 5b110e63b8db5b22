#pragma once
// Writes stream files (".STR") exactly as the handle stream reads them: the
// header sector, the table of contents with its index list from sector 1,
// then the data area in which every resource record (24-byte header, link
// stream, plain data) starts on its own sector.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class StrFileWriter {
 public:
  static constexpr std::size_t kSector = 2048;
  static constexpr std::size_t kTocEntrySize = 20;

  // Where Build placed things.
  struct Layout {
    struct Entry {
      uint32_t first = 0, end = 0;  // sectors counted from the data area
      int32_t indexPos = -1;
    };
    std::vector<Entry> entries;
    uint32_t tocSectors = 0, dataFirst = 0, dataEnd = 0;
    uint32_t bufferSize[2] = {0, 0};
  };

  // A record of class className named resourceName linking to the resources
  // named in links; its table index.
  std::size_t AddRecord(const std::string& className, const std::string& resourceName,
                        const std::vector<std::string>& links, const std::vector<uint8_t>& data);
  std::size_t AddRawRecord(uint32_t classId, uint32_t nameId, const std::vector<uint8_t>& linkStream,
                           const std::vector<uint8_t>& data);
  // The resources queued with entry index when its linked resources are asked for.
  void SetLinked(std::size_t index, const std::vector<uint32_t>& linked);
  // Buffer sizes other than the smallest that fit (0 keeps the computed one).
  void SetBufferSizes(uint32_t b0, uint32_t b1) { buffers_[0] = b0, buffers_[1] = b1; }
  void SetVersionText(const std::string& text) { version_ = text, versionSet_ = true; }

  std::vector<uint8_t> Build(Layout* layout = nullptr);
  bool Save(const std::string& path, Layout* layout = nullptr);
  const std::string& Error() const { return error_; }

 private:
  struct Record {
    uint32_t classId = 0, nameId = 0;
    std::vector<uint8_t> links, data;
    std::vector<uint32_t> linked;
    bool hasLinked = false;
  };
  std::vector<Record> records_;
  uint32_t buffers_[2] = {0, 0};
  std::string version_;
  bool versionSet_ = false;
  std::string error_;
};
